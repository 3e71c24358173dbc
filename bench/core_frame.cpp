// Per-frame dispatch over a populated scene, and cloning a template with references.
#include <benchmark/benchmark.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using namespace engine;

namespace {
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
    for (int i = 1; i < 50; ++i) all.push_back(scene.createObject("c", all[size_t(i - 1) / 2]));
    for (size_t i = 0; i < all.size(); ++i) {
        auto* s = all[i]->AddComponent<Spinner>();
        s->link = all[(i * 7 + 3) % all.size()];
    }
    GameObject* board = scene.createObject("Board");
    for (auto _ : state) {
        GameObject* c = scene.Instantiate(*tpl, board);
        benchmark::DoNotOptimize(c);
        state.PauseTiming();
        scene.Destroy(c);
        scene.tick(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone50ObjectTemplateWithReferences);
