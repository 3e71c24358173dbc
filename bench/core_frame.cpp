// Per-frame dispatch over a populated scene, cloning a template with references, and the animation
// pass over animators switched between states by an integer parameter.
#include <benchmark/benchmark.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Animator.h"

using namespace engine;

namespace {
// Three benchmarks that each build their own scene before the timed loop, so setup stays out of
// the figures. Spinner is the load for the first two: its Update is a single addition, which
// leaves a tick measuring mostly the walk over objects and components, and its link, reported
// through fields, gives the clone benchmark references between objects. The animator benchmark
// uses no Spinner and calls the animation pass directly instead of a whole tick.
class Spinner : public Component {
    ENGINE_COMPONENT(Spinner)
  public:
    float angle = 0;
    Ref<GameObject> link;
    void fields(FieldVisitor& v) override {
        v.field("angle", angle);
        v.field("link", link);
    }
    void Update() override { angle += 1; }
};
}  // namespace

static void BM_FrameDispatch1000Objects3Components(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 1000; ++i) {
        // Each tenth object is a root and the next nine become its children, giving 100 roots with
        // 9 children each. Index 0 takes the nullptr branch, so back() is not called before a root
        // exists.
        GameObject* parent = i % 10 == 0 ? nullptr : scene.roots().back().get();
        GameObject* o = scene.createObject("o", parent);
        for (int k = 0; k < 3; ++k) o->AddComponent<Spinner>();
    }
    scene.tick(1 / 30.0f);
    for (auto _ : state) scene.tick(1 / 30.0f);
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_FrameDispatch1000Objects3Components);

static void BM_Clone50ObjectTemplateWithReferences(benchmark::State& state) {
    Scene scene;
    ComponentRegistry::add<Spinner>();
    GameObject* tpl = scene.createTemplate("T");
    std::vector<GameObject*> all{tpl};
    // Object i hangs under object (i - 1) / 2, which makes a binary tree: 1 and 2 under the
    // template root, 3 and 4 under 1, and 49 under 24.
    for (int i = 1; i < 50; ++i) all.push_back(scene.createObject("c", all[size_t(i - 1) / 2]));
    for (size_t i = 0; i < all.size(); ++i) {
        auto* s = all[i]->AddComponent<Spinner>();
        // 7 shares no factor with 50, so every object is the target of exactly one link, and none
        // links to itself. Object 0 points to 3, and object 7 to 52 % 50 = 2.
        s->link = all[(i * 7 + 3) % all.size()];
    }
    GameObject* board = scene.createObject("Board");
    for (auto _ : state) {
        GameObject* c = scene.Instantiate(*tpl, board);
        benchmark::DoNotOptimize(c);
        // The clone is removed with the clock stopped, so only Instantiate is timed and clones do
        // not pile up under the board.
        state.PauseTiming();
        scene.Destroy(c);
        scene.tick(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone50ObjectTemplateWithReferences);

// 100 animators shaped like a bird's: three states (idle, a looping flap, a landing), each entered
// when "AnimationPar" takes its number; every animator changes state every tenth frame.
static void BM_Animator100IntegerStates(benchmark::State& state) {
    Scene scene;
    auto key = [](float time, std::vector<float> value) { return AnimationKey{time, std::move(value)}; };
    AnimationClip idle{{{"", "scale", {key(0, {1})}}}};
    AnimationClip fly{
        {{"", "scale", {key(0, {1, 1, 1}), key(0.15f, {1.06f, 0.92f, 1.06f}), key(0.3f, {1, 1, 1})}}}};
    fly.loop = true;
    AnimationClip land{{{"", "scale", {key(0, {1.1f, 0.85f, 1.1f}), key(0.25f, {1, 1, 1})}}}};
    std::vector<AnimatorState> states{{"idle", idle}, {"fly", fly}, {"land", land}};
    std::vector<AnimatorTransition> transitions;
    // The number i selects states[i], so setting the parameter to 2 asks for "land".
    for (int i = 0; i < 3; ++i) transitions.push_back({"", states[size_t(i)].name, "", "AnimationPar", i});
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        auto* a = scene.createObject("bird")->AddComponent<Animator>();
        a->defaultState = "idle";
        a->states = states;
        a->transitions = transitions;
        animators.push_back(a);
    }
    scene.tick(1 / 30.0f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Adding i staggers the changes, so ten of the hundred animators are set in each frame.
        // Animator 3 is set to 0 in frame 7, to 1 in frame 17 and to 2 in frame 27.
        for (size_t i = 0; i < animators.size(); ++i)
            if ((frame + int(i)) % 10 == 0)
                animators[i]->SetInteger("AnimationPar", (frame / 10 + int(i)) % 3);
        Animator::advanceAll(scene);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Animator100IntegerStates);
