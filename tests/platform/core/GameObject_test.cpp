/*
 * Checks how a scene runs its objects: the order of the component steps, activation, destruction,
 * cloning, lookup by path or id, and world positions. Probe components write each step they get
 * into one global journal, and tests compare that journal with the exact order they expect after
 * building, ticking or switching objects. Because the journal is shared, it is cleared before a
 * test and again wherever earlier steps are not of interest. Other tests check that a throwing
 * step does not stop a frame and that object memory is never handed out twice.
 */
#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {
// Outlives the scenes, so it can still be read after one has been torn down.
std::vector<std::string> journal;

// Records steps as label and step name, for example a.Awake. The label is read when the step runs,
// so it has to be set before the first step a test wants to recognise.
class Probe : public Component {
    ENGINE_COMPONENT(Probe)
  public:
    std::string label = "p";
    void fields(FieldVisitor& v) override { v.field("label", label); }
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
    void OnApplicationQuit() override { journal.push_back(label + ".Quit"); }
};

class Thrower : public Component {
    ENGINE_COMPONENT(Thrower)
  public:
    void Update() override { throw std::runtime_error("boom"); }
};

using Journal = std::vector<std::string>;

// AddComponent may already run Awake and OnEnable on an active object, before the label is set,
// and those entries then start with the default p. Tests that look at these two steps add the
// probe during a build, to a template or to an inactive object, or check only later steps.
Probe* addProbe(GameObject* o, const std::string& label) {
    auto* p = o->AddComponent<Probe>();
    p->label = label;
    return p;
}

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        ComponentRegistry::add<Probe>();
        ComponentRegistry::add<Thrower>();
        journal.clear();
    }
    // Each test gets a new scene. Tearing it down writes more entries to the journal, which the
    // next SetUp clears.
    Scene scene;
};
}  // namespace

TEST_F(Lifecycle, SceneBuildRunsAwakeEnableThenStartBeforeUpdateInSceneOrder) {
    scene.beginBuild();
    GameObject* a = scene.createObject("A");
    GameObject* b = scene.createObject("B", a);
    GameObject* c = scene.createObject("C");
    // Labels are set after AddComponent, so build mode must hold the steps back.
    addProbe(c, "c");
    addProbe(b, "b");
    addProbe(a, "a");
    EXPECT_TRUE(journal.empty());
    scene.endBuild();
    // The order is that of the scene tree, A, then its child B, then C, although the probes were
    // added the other way round. Each object gets Awake and OnEnable together before the next one
    // has its turn.
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}));
    journal.clear();
    scene.tick(0.1f);
    scene.tick(0.1f);
    // All Starts come before the first Update, and the second tick adds no further Start.
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update",
                                "a.Update", "b.Update", "c.Update"}));
}

TEST_F(Lifecycle, InactiveAtLoadAwakesOnFirstActivationAndToggles) {
    scene.beginBuild();
    GameObject* parent = scene.createObject("Parent");
    GameObject* child = scene.createObject("Child", parent);
    addProbe(child, "child");
    // Switched off before endBuild, so the child, though active itself, is inactive in the
    // hierarchy and gets no steps yet.
    parent->SetActive(false);
    scene.endBuild();
    scene.tick(0.1f);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(journal, (Journal{"child.Awake", "child.OnEnable"}));
    journal.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake ran at the first activation and is not repeated; later switches bring only OnDisable
    // and OnEnable.
    EXPECT_EQ(journal, (Journal{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndTwiceIsHarmless) {
    GameObject* o = scene.createObject("Doomed");
    Probe* p = addProbe(o, "d");
    Ref<GameObject> ref(o);
    Ref<Probe> pref(p);
    scene.Destroy(o);
    scene.Destroy(o);
    // Destroy only marks the object: until the tick ends, references hold and lookups still find
    // it.
    EXPECT_TRUE(ref);
    EXPECT_EQ(scene.find("Doomed"), o);
    scene.tick(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(scene.find("Doomed"), nullptr);
    // Reading through a reference whose target is gone throws, so a stale pointer is never
    // followed.
    EXPECT_THROW(pref->label, MissingReference);
    // The destroy steps ran once.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "d.OnDestroy"), 1);
}

TEST_F(Lifecycle, DelayedDestroyFollowsGameTime) {
    GameObject* o = scene.createObject("Later");
    Ref<GameObject> ref(o);
    scene.Destroy(o, 1.0f);
    // Nine ticks of 0.1 come to 0.9 seconds, short of the delay of 1.
    for (int i = 0; i < 9; ++i) scene.tick(0.1f);
    EXPECT_TRUE(ref);
    scene.tick(0.1f);
    // Ten float steps of 0.1 need not add up to exactly 1, so a small extra tick takes the time
    // clearly past it.
    scene.tick(0.01f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, CloneRunsCreationInsideInstantiateAndStartBeforeFirstUpdate) {
    GameObject* tpl = scene.createTemplate("Bird");
    addProbe(tpl, "t");
    EXPECT_TRUE(journal.empty());  // templates never run
    // The label is one of the probe's fields, so it is copied before the clone's Awake runs and
    // the entries already read t.
    GameObject* clone = scene.Instantiate(*tpl, Vector3{1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(journal, (Journal{"t.Awake", "t.OnEnable"}));
    EXPECT_EQ(clone->name, "Bird(Clone)");
    EXPECT_EQ(clone->transform().position(), (Vector3{1, 2, 3}));
    journal.clear();
    scene.tick(0.1f);
    EXPECT_EQ(journal, (Journal{"t.Start", "t.Update"}));
}

TEST_F(Lifecycle, QuitRunsOnActiveComponents) {
    GameObject* o = scene.createObject("A");
    addProbe(o, "a");
    GameObject* off = scene.createObject("B");
    addProbe(off, "b");
    off->SetActive(false);
    journal.clear();
    scene.quit();
    // The probe on B is alive but inactive, so quitting passes it by.
    EXPECT_EQ(journal, (Journal{"a.Quit"}));
}

TEST_F(Lifecycle, AThrowingStepIsLoggedAndTheFrameGoesOn) {
    Log::setCapture(true);
    Log::clearCaptured();
    GameObject* o = scene.createObject("Bad");
    o->AddComponent<Thrower>();
    // Good is created after Bad and so updates after it; its entry in the journal proves that the
    // throw did not end the frame.
    addProbe(scene.createObject("Good"), "g");
    scene.tick(0.1f);
    EXPECT_NE(Log::captured().find("boom"), std::string::npos);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "g.Update"), journal.end());
    Log::setCapture(false);
}

TEST_F(Lifecycle, PathsTellSameNamedSiblingsApartAndIdsFindObjects) {
    GameObject* root = scene.createObject("Root");
    GameObject* a = scene.createObject("Slot", root);
    GameObject* b = scene.createObject("Slot", root);
    EXPECT_EQ(a->path(), "Root/Slot");
    // The first of two siblings with one name keeps the plain path, and the second gets #1.
    EXPECT_EQ(b->path(), "Root/Slot#1");
    EXPECT_EQ(scene.find("Root/Slot#1"), b);
    // A leading @ makes find treat the rest as an instance id.
    EXPECT_EQ(scene.find("@" + std::to_string(b->instanceId())), b);
    EXPECT_EQ(scene.find("Root/Missing"), nullptr);
}

// Ids keep finding the objects still there while others are destroyed, a few or most at a time.
TEST_F(Lifecycle, IdsFindTheLiveObjectsWhileOthersAreDestroyed) {
    struct Case {
        const char* name;
        // Decides from the index and the count alone whether an object goes. With 40 objects, the
        // first three quarters are indexes 0 to 29, and all but the last leaves only index 39.
        bool (*destroyed)(int index, int count);
    };
    const Case cases[] = {
        {"none", [](int, int) { return false; }},
        {"every other", [](int i, int) { return i % 2 == 1; }},
        {"the first three quarters", [](int i, int n) { return i < n * 3 / 4; }},
        {"all but the last", [](int i, int n) { return i + 1 < n; }},
    };
    constexpr int kCount = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<uint64_t, GameObject*>> made;
        GameObject* root = scene.createObject("Root");
        for (int i = 0; i < kCount; ++i) {
            // Indexes 0, 3, 6 and so on become root objects and the rest children of Root, so both
            // kinds are destroyed.
            GameObject* o = scene.createObject("O", i % 3 ? root : nullptr);
            made.emplace_back(o->instanceId(), o);
        }
        // Destroyed one frame at a time, so the index loses them in several rounds.
        for (int i = 0; i < kCount; ++i) {
            if (c.destroyed(i, kCount)) scene.Destroy(made[size_t(i)].second);
            // Ticks after indexes 6, 13, 20, 27 and 34; the tick below the loop takes those marked
            // after that.
            if (i % 7 == 6) scene.tick(0.1f);
        }
        scene.tick(0.1f);
        // An object made after the removals has to be found by its id as well.
        GameObject* later = scene.createObject("Later");
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(scene.findById(made[size_t(i)].first),
                      c.destroyed(i, kCount) ? nullptr : made[size_t(i)].second)
                << "object " << i;
        EXPECT_EQ(scene.findById(later->instanceId()), later);
        // The id is read while root is alive, because the pointer may not be used after the tick
        // that destroys it.
        const uint64_t rootId = root->instanceId();
        EXPECT_EQ(scene.findById(rootId), root);
        scene.Destroy(root);
        scene.Destroy(later);
        // The list still holds pointers to objects destroyed earlier, so the id is looked up first
        // and only a live pointer goes to Destroy.
        for (auto& [id, o] : made)
            if (scene.findById(id)) scene.Destroy(o);
        scene.tick(0.1f);
        EXPECT_EQ(scene.findById(rootId), nullptr);
    }
}

namespace {
// Objects of a given size, filled with a pattern of their own.
template <size_t N>
struct Blob : Object {
    unsigned char bytes[N];
};
// Keeps a raw pointer to the bytes inside the object it owns. Moving a Made leaves the object
// where it is, so the pointer holds until the object is reset.
struct Made {
    std::unique_ptr<Object> object;
    unsigned char* bytes;
    size_t size;
    unsigned char pattern;
};
template <size_t N>
Made makeBlob(unsigned char pattern) {
    auto b = std::make_unique<Blob<N>>();
    std::fill(std::begin(b->bytes), std::end(b->bytes), pattern);
    // Taken before b is moved from, as b is null afterwards.
    unsigned char* bytes = b->bytes;
    return {std::move(b), bytes, N, pattern};
}
}  // namespace

// Object memory is kept for the next objects of the same size: objects of sizes around every step
// never share bytes, whatever was freed before them.
TEST(ObjectMemory, ObjectsOfEverySizeKeepTheirOwnBytes) {
    using Maker = Made (*)(unsigned char);
    const Maker makers[] = {makeBlob<1>,    makeBlob<7>,    makeBlob<8>,    makeBlob<9>,    makeBlob<24>,
                            makeBlob<100>,  makeBlob<1000>, makeBlob<1999>, makeBlob<2000>, makeBlob<2001>,
                            makeBlob<2040>, makeBlob<2048>, makeBlob<4096>};
    std::vector<Made> live;
    // 416 objects are made in all, more than a byte can number, so the pattern wraps and some
    // objects share one. The comparison of address ranges further down does not depend on
    // patterns.
    unsigned char next = 1;
    for (int round = 0; round < 4; ++round) {
        for (int copy = 0; copy < 8; ++copy)
            for (Maker make : makers) live.push_back(make(next++));
        // Free every other one (a different half each round) and make more in their place.
        for (size_t i = size_t(round % 2); i < live.size(); i += 2) live[i].object.reset();
        // Drops the emptied entries so that later loops see live objects only. With 104 made a
        // round, 52, 78, 91 and 98 remain after the four rounds.
        std::erase_if(live, [](const Made& m) { return !m.object; });
    }
    for (const Made& m : live)
        ASSERT_TRUE(std::all_of(m.bytes, m.bytes + m.size, [&](unsigned char b) { return b == m.pattern; }))
            << "an object of " << m.size << " bytes was overwritten";
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (const Made& m : live) {
        // A span runs from the start of the object to the end of its bytes, so whatever the base
        // class stores in front is covered too.
        auto at = reinterpret_cast<uintptr_t>(m.object.get());
        spans.emplace_back(at, reinterpret_cast<uintptr_t>(m.bytes + m.size));
    }
    std::sort(spans.begin(), spans.end());
    // Sorted by start, the spans overlap somewhere only if two neighbours do. One may begin
    // exactly where the one before it ends.
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first);
}

TEST_F(Lifecycle, LookupsFollowSceneOrderAndSkipInactiveUnlessAsked) {
    GameObject* a = scene.createObject("A");
    GameObject* b = scene.createObject("B");
    GameObject* c = scene.createObject("C", a);
    Probe* pb = addProbe(b, "b");
    Probe* pc = addProbe(c, "c");
    Probe* pa = addProbe(a, "a");
    // The result follows the tree, A, its child C, then B, and not the order in which the probes
    // were added.
    EXPECT_EQ(scene.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pa, pc, pb}));
    a->SetActive(false);
    // Switching A off hides C as well, since a lookup goes by activity in the hierarchy.
    EXPECT_EQ(scene.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pb}));
    EXPECT_EQ(scene.FindObjectsOfType<Probe>(true), (std::vector<Probe*>{pa, pc, pb}));
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(c->transform().GetSiblingIndex(), 0);
}

TEST_F(Lifecycle, SetParentKeepsWorldPosition) {
    GameObject* p = scene.createObject("P");
    p->transform().setPosition({10, 0, 0});
    p->transform().setLocalScale({2, 2, 2});
    GameObject* c = scene.createObject("C");
    c->transform().setPosition({12, 4, 0});
    c->transform().SetParent(&p->transform());
    EXPECT_NEAR(c->transform().position().x, 12, 1e-4);
    EXPECT_NEAR(c->transform().position().y, 4, 1e-4);
    // P stands at 10 with scale 2, so a world x of 12 becomes a local x of (12 - 10) / 2 = 1.
    EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4);
    EXPECT_EQ(scene.find("P/C"), c);
}

// World values are kept between reads; every way of changing an object or one of its parents shows in
// the world values of the object and its children on the next read.
TEST_F(Lifecycle, WorldValuesFollowEveryChangeOfTheObjectOrItsParents) {
    struct Case {
        const char* what;
        void (*change)(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& other);
    };
    const Case cases[] = {
        {"root moved",
         [](GameObject& r, GameObject&, GameObject&, GameObject&) {
             r.transform().setLocalPosition({5, 0, 0});
         }},
        {"mid turned",
         [](GameObject&, GameObject& m, GameObject&, GameObject&) {
             m.transform().Rotate({0, 90, 0});
         }},
        {"mid scaled",
         [](GameObject&, GameObject& m, GameObject&, GameObject&) {
             m.transform().setLocalScale({2, 2, 2});
         }},
        {"root placed in world",
         [](GameObject& r, GameObject&, GameObject&, GameObject&) {
             r.transform().SetPositionAndRotation({0, 3, 0}, Quaternion::Euler(0, 0, 45));
         }},
        {"mid moved under another parent, keeping its local values",
         [](GameObject&, GameObject& m, GameObject&, GameObject& o) {
             // With false the local values stay and the world position moves: leaf ends at (0, 0,
             // 7) + (1, 0, 0) + (0, 1, 0) = (1, 1, 7).
             m.transform().SetParent(&o.transform(), false);
         }},
        {"mid made a root", [](GameObject&, GameObject& m, GameObject&,
                               GameObject&) { m.transform().SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        Scene s;
        GameObject* root = s.createObject("Root");
        GameObject* mid = s.createObject("Mid", root);
        GameObject* leaf = s.createObject("Leaf", mid);
        GameObject* other = s.createObject("Other");
        other->transform().setLocalPosition({0, 0, 7});
        mid->transform().setLocalPosition({1, 0, 0});
        leaf->transform().setLocalPosition({0, 1, 0});
        // Reading before the change makes the transforms store their world values. Without these
        // reads there would be nothing outdated to find, and a change that failed to refresh them
        // would go unnoticed.
        leaf->transform().position();  // kept from here on
        mid->transform().localToWorldMatrix();
        c.change(*root, *mid, *leaf, *other);
        // What the chain of local values gives, worked out from scratch.
        Matrix4x4 m = Matrix4x4::identity();
        std::vector<Transform*> chain;
        // Each parent is put in front, so the chain runs from the root down to the leaf, the order
        // in which the matrices must be multiplied.
        for (GameObject* g = leaf; g; g = g->parent()) chain.insert(chain.begin(), &g->transform());
        for (Transform* t : chain)
            m = m * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
        // The leaf's own origin in world space. When root is moved to x = 5, that is (5, 0, 0) +
        // (1, 0, 0) + (0, 1, 0) = (6, 1, 0).
        Vector3 want = m.MultiplyPoint3x4({0, 0, 0});
        Vector3 got = leaf->transform().position();
        EXPECT_NEAR(got.x, want.x, 1e-4) << c.what;
        EXPECT_NEAR(got.y, want.y, 1e-4) << c.what;
        EXPECT_NEAR(got.z, want.z, 1e-4) << c.what;
        // The matrix is compared separately from position(), so an outdated value in either one
        // shows.
        Vector3 viaMatrix = leaf->transform().localToWorldMatrix().MultiplyPoint3x4({0, 0, 0});
        EXPECT_NEAR(viaMatrix.x, want.x, 1e-4) << c.what;
        EXPECT_NEAR(viaMatrix.y, want.y, 1e-4) << c.what;
        EXPECT_NEAR(viaMatrix.z, want.z, 1e-4) << c.what;
    }
}

// The per-frame list is kept between frames; objects and components that come, go, switch or move
// between frames are seen in the next one, in scene order.
TEST_F(Lifecycle, FrameStepsFollowChangesBetweenFrames) {
    GameObject* a = scene.createObject("A");
    GameObject* b = scene.createObject("B");
    addProbe(a, "a");
    Probe* pb = addProbe(b, "b");
    scene.tick(0.1f);
    journal.clear();
    GameObject* c = scene.createObject("C", a);
    // Switched off before the probe is added, so that Awake waits for the activation and is
    // recorded under c.
    c->SetActive(false);
    addProbe(c, "c");
    c->SetActive(true);  // awake, enable; starts in the next frame
    pb->setEnabled(false);
    scene.tick(0.1f);
    // A and B started in the first tick, so only C has a Start here. B was disabled before the
    // tick and gets no Update.
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "b.OnDisable", "c.Start", "a.Update", "c.Update"}));
    journal.clear();
    pb->setEnabled(true);
    b->transform().SetAsFirstSibling();
    a->SetActive(false);
    scene.tick(0.1f);
    // Enabling B again brings no second Start, and A going inactive takes C with it.
    EXPECT_EQ(journal, (Journal{"b.OnEnable", "a.OnDisable", "c.OnDisable", "b.Update"}));
    journal.clear();
    a->SetActive(true);
    // Destruction waits for the end of the frame, so B still updates in the next tick, ahead of A
    // since it was moved to the front, and then gets OnDisable and OnDestroy. The second tick runs
    // A and C alone.
    scene.Destroy(b);
    scene.tick(0.1f);
    scene.tick(0.1f);
    EXPECT_EQ(journal, (Journal{"a.OnEnable", "c.OnEnable", "b.Update", "a.Update", "c.Update", "b.OnDisable",
                                "b.OnDestroy", "a.Update", "c.Update"}));
}

// An engine system that throws is logged by name, like a component step, and the frame goes on; so is
// a delayed call, whatever it throws.
TEST_F(Lifecycle, ThrowingSystemsAndDelayedCallsAreLoggedAndTheFrameGoesOn) {
    Log::setCapture(true);
    Log::clearCaptured();
    int after = 0;
    scene.addSystem(Scene::Phase::BeforeUpdate, "flaky", [] { throw std::runtime_error("no network"); });
    // An int carries no message, so the log can give only the system's name.
    scene.addSystem(Scene::Phase::BeforeUpdate, "odd", [] { throw 42; });
    // Added after the two that throw, so its count of 1 shows the remaining systems of the phase
    // still ran.
    scene.addSystem(Scene::Phase::BeforeUpdate, "next", [&] { ++after; });
    // With a delay of 0 the call is due in the very next tick.
    scene.scheduler().delayedCall(0, false, [] { throw 7; });
    addProbe(scene.createObject("Good"), "g");
    scene.tick(0.1f);
    std::string log = Log::captured();
    Log::setCapture(false);
    EXPECT_NE(log.find("system flaky failed: no network"), std::string::npos) << log;
    EXPECT_NE(log.find("system odd failed"), std::string::npos) << log;
    EXPECT_NE(log.find("delayed call failed"), std::string::npos) << log;
    EXPECT_EQ(after, 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "g.Update"), journal.end());
}

// The scene is a local and not the fixture's member, because it has to end inside the test for its
// last steps to be checked.
TEST(SceneUnload, RunsDisableAndDestroyStepsSoStaticHandlersGoWithTheScene) {
    journal.clear();
    {
        Scene scene;
        addProbe(scene.createObject("A"), "a");
        GameObject* off = scene.createObject("B");
        addProbe(off, "b");
        off->SetActive(false);
        // Forgets the steps from setting up, including B's OnDisable, so what follows comes from
        // the unloading alone.
        journal.clear();
    }
    // B was already disabled and gets no second OnDisable, but it had been awake, so it still gets
    // OnDestroy.
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}
