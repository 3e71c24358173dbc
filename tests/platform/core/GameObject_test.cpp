#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {
std::vector<std::string> journal;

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
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}));
    journal.clear();
    scene.tick(0.1f);
    scene.tick(0.1f);
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update",
                                "a.Update", "b.Update", "c.Update"}));
}

TEST_F(Lifecycle, InactiveAtLoadAwakesOnFirstActivationAndToggles) {
    scene.beginBuild();
    GameObject* parent = scene.createObject("Parent");
    GameObject* child = scene.createObject("Child", parent);
    addProbe(child, "child");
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
    EXPECT_EQ(journal, (Journal{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndTwiceIsHarmless) {
    GameObject* o = scene.createObject("Doomed");
    Probe* p = addProbe(o, "d");
    Ref<GameObject> ref(o);
    Ref<Probe> pref(p);
    scene.Destroy(o);
    scene.Destroy(o);
    EXPECT_TRUE(ref);
    EXPECT_EQ(scene.find("Doomed"), o);
    scene.tick(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_EQ(scene.find("Doomed"), nullptr);
    EXPECT_THROW(pref->label, MissingReference);
    // The destroy steps ran once.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "d.OnDestroy"), 1);
}

TEST_F(Lifecycle, DelayedDestroyFollowsGameTime) {
    GameObject* o = scene.createObject("Later");
    Ref<GameObject> ref(o);
    scene.Destroy(o, 1.0f);
    for (int i = 0; i < 9; ++i) scene.tick(0.1f);
    EXPECT_TRUE(ref);
    scene.tick(0.1f);
    scene.tick(0.01f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, CloneRunsCreationInsideInstantiateAndStartBeforeFirstUpdate) {
    GameObject* tpl = scene.createTemplate("Bird");
    addProbe(tpl, "t");
    EXPECT_TRUE(journal.empty());  // templates never run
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
    EXPECT_EQ(journal, (Journal{"a.Quit"}));
}

TEST_F(Lifecycle, AThrowingStepIsLoggedAndTheFrameGoesOn) {
    Log::setCapture(true);
    Log::clearCaptured();
    GameObject* o = scene.createObject("Bad");
    o->AddComponent<Thrower>();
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
    EXPECT_EQ(b->path(), "Root/Slot#1");
    EXPECT_EQ(scene.find("Root/Slot#1"), b);
    EXPECT_EQ(scene.find("@" + std::to_string(b->instanceId())), b);
    EXPECT_EQ(scene.find("Root/Missing"), nullptr);
}

TEST_F(Lifecycle, LookupsFollowSceneOrderAndSkipInactiveUnlessAsked) {
    GameObject* a = scene.createObject("A");
    GameObject* b = scene.createObject("B");
    GameObject* c = scene.createObject("C", a);
    Probe* pb = addProbe(b, "b");
    Probe* pc = addProbe(c, "c");
    Probe* pa = addProbe(a, "a");
    EXPECT_EQ(scene.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pa, pc, pb}));
    a->SetActive(false);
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
    EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4);
    EXPECT_EQ(scene.find("P/C"), c);
}

TEST(SceneUnload, RunsDisableAndDestroyStepsSoStaticHandlersGoWithTheScene) {
    journal.clear();
    {
        Scene scene;
        addProbe(scene.createObject("A"), "a");
        GameObject* off = scene.createObject("B");
        addProbe(off, "b");
        off->SetActive(false);
        journal.clear();
    }
    EXPECT_EQ(journal, (Journal{"a.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
}
