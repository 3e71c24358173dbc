/*
 * Runs component fields through their whole life: JSON scenes and templates are loaded into
 * objects, cloned with Instantiate and dumped back to JSON. All of these work from the one
 * fields() method of a component, which names its members to a visitor. The test components cover
 * plain values, references, nested records, data shared between clones and data held outside the
 * component. Component types must be registered before a load, because scene files name them by
 * text; the fixture does that. The last tests load from real folders to check the nesting limit
 * and the lifetime of the loaded data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StateDump.h"

using namespace engine;

namespace {
enum class Kind { small = 1, large = 2 };

// A record that is no component but has its own fields() method, so it can be an element of a list
// field. Its reference has to be resolved and remapped one level deeper than those held directly
// by a component.
struct Entry {
    std::string label;
    int count = 0;
    Ref<GameObject> target;
    void fields(FieldVisitor& v) {
        v.field("label", label);
        v.field("count", count);
        v.field("target", target);
    }
};

// Holds one member for each kind of field under test. The starting values of the plain members
// differ from those kScene gives the Board, so a field the loader skipped would show up as a
// failed comparison.
class Holder : public Component {
    ENGINE_COMPONENT(Holder)
  public:
    int number = 7;
    float ratio = 0.5f;
    bool flag = false;
    std::string text = "hi";
    Kind kind = Kind::small;
    Vector3 offset{};
    Color tint{};
    Ref<GameObject> other;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> list;
    std::vector<Entry> entries;
    Dictionary<std::string, Ref<GameObject>> byName;
    Dictionary<Ref<GameObject>, std::vector<Ref<GameObject>>> byTemplate;
    // Not passed to the visitor, so scene files cannot set it; Ping alone changes it.
    int calls = 0;

    void fields(FieldVisitor& v) override {
        v.field("number", number);
        v.field("ratio", ratio);
        v.field("flag", flag);
        v.field("text", text);
        v.field("kind", kind);
        v.field("offset", offset);
        v.field("tint", tint);
        v.field("other", other);
        v.field("peer", peer);
        v.field("list", list);
        v.field("entries", entries);
        v.field("byName", byName);
        v.field("byTemplate", byTemplate);
        // Registers a callable under a name, which callMethod looks up. The lambda captures this,
        // so it acts on the component whose fields() was called.
        v.method("Ping", [this] { ++calls; });
    }
};

// Read-only data shared between clones: a plain list, and one holding references.
class SharedHolder : public Component {
    ENGINE_COMPONENT(SharedHolder)
  public:
    Shared<std::vector<float>> curve;
    Shared<std::vector<Ref<GameObject>>> targets;
    void fields(FieldVisitor& v) override {
        v.field("curve", curve);
        v.field("targets", targets);
    }
};
// Fields kept outside the component itself, in a record it owns, between fields kept inside.
class BoxHolder : public Component {
    ENGINE_COMPONENT(BoxHolder)
  public:
    int before = 0;
    // The record lives in its own heap block, so its members are at no fixed distance from the
    // component. Each BoxHolder makes its own box when constructed, which means label, target and
    // count can be visited at once.
    std::unique_ptr<Entry> box = std::make_unique<Entry>();
    int after = 0;
    void fields(FieldVisitor& v) override {
        v.field("before", before);
        v.field("label", box->label);
        v.field("target", box->target);
        v.field("count", box->count);
        v.field("after", after);
    }
};
}  // namespace

// Ties the enum values to the names written in scene files and dumps. A name not listed here, such
// as huge, is a load error.
ENGINE_ENUM_NAMES(Kind, {Kind::small, "small"}, {Kind::large, "large"})

namespace {
json parse(const char* text) {
    return json::parse(text);
}

// Board refers to its two children, which come later in the text, so references can be resolved
// only after the objects exist. Both children are called Slot; the second is reached as
// Board/Slot#1.
const char* kScene = R"({"objects": [
  {"name": "Board", "components": [{"type": "Holder", "number": 3, "ratio": 1.25, "flag": true, "text": "board",
      "kind": "large", "offset": [1, 2, 3], "tint": "#ff8000", "other": "Board/Slot#1", "peer": "Board/Slot",
      "list": ["Board/Slot", "Board/Slot#1"], "entries": [{"label": "e", "count": 2, "target": "Board"}],
      "byName": [{"key": "first", "value": "Board/Slot"}],
      "byTemplate": [{"key": {"template": "Bird"}, "value": ["Board/Slot#1"]}]}],
   "children": [
     {"name": "Slot", "position": [0, 1, 0], "components": [{"type": "Holder"}]},
     {"name": "Slot", "active": false, "components": [{"type": "Holder", "number": 9}]}]}
]})";

// Paths starting with a dot are relative to the object that holds the component: ./Wing is its
// child and . is the object itself. Board has no dot and is looked up in the scene, so this
// template needs a scene with a Board to load.
const char* kBird = R"({"name": "Bird", "components": [{"type": "Holder", "other": "./Wing", "peer": ".",
   "list": ["./Wing", "Board"]}], "children": [{"name": "Wing", "components": [{"type": "Holder"}]}]})";

class Fields : public ::testing::Test {
  protected:
    // Runs before every test, so the same types are added again and again within one process.
    void SetUp() override {
        ComponentRegistry::add<Holder>();
        ComponentRegistry::add<SharedHolder>();
        ComponentRegistry::add<BoxHolder>();
    }
};
}  // namespace

TEST_F(Fields, SceneFilesLoadEveryFieldKindAndResolveReferences) {
    Scene scene;
    SceneLoader loader(scene);
    // Templates go in first and scene files second, each as a name paired with its parsed
    // document.
    auto r = loader.load({{"Bird", parse(kBird)}}, {{"board.json", parse(kScene)}});
    ASSERT_TRUE(r.ok()) << r.message();
    auto* h = scene.find("Board")->GetComponent<Holder>();
    GameObject* slot = scene.find("Board/Slot");
    GameObject* slot1 = scene.find("Board/Slot#1");
    EXPECT_EQ(h->number, 3);
    EXPECT_FLOAT_EQ(h->ratio, 1.25f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->text, "board");
    EXPECT_EQ(h->kind, Kind::large);
    EXPECT_EQ(h->offset, (Vector3{1, 2, 3}));
    // The green part of #ff8000 is hex 80, which is 128, so the channel is 128 / 255, about 0.502.
    EXPECT_NEAR(h->tint.g, 128 / 255.0, 1e-6);
    EXPECT_EQ(h->other.get(), slot1);
    // The file gives only an object path, Board/Slot; because the field is a Ref<Holder>, it ends
    // up at the Holder on that object.
    EXPECT_EQ(h->peer.get(), slot->GetComponent<Holder>());
    ASSERT_EQ(h->list.size(), 2u);
    EXPECT_EQ(h->list[1].get(), slot1);
    ASSERT_EQ(h->entries.size(), 1u);
    EXPECT_EQ(h->entries[0].target.get(), scene.find("Board"));
    EXPECT_EQ(h->byName.find("first")->get(), slot);
    ASSERT_EQ(h->byTemplate.size(), 1u);
    // A key written as {"template": "Bird"} refers to the template itself, not to a clone of it.
    EXPECT_EQ(h->byTemplate.entries[0].first.get(), scene.findTemplate("Bird"));
    EXPECT_EQ(slot->transform().localPosition(), (Vector3{0, 1, 0}));
    EXPECT_FALSE(slot1->activeSelf());
    EXPECT_TRUE(h->callMethod("Ping"));
    EXPECT_EQ(h->calls, 1);
    // An unknown method name is answered with false and does not throw.
    EXPECT_FALSE(h->callMethod("Nope"));
}

TEST_F(Fields, LoaderReportsMistakesClearly) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    // Each expected text is only a part of the message, so the wording around it may change. The
    // case with both enabled and numbr also shows that enabled is accepted although Holder's
    // fields() does not list it: the complaint is about numbr.
    Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "other": "Missing"}]}]})",
         "reference not found"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "numbr": 1}]}]})",
         "unknown field \"numbr\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "kind": "huge"}]}]})",
         "unknown enum name"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "number": "x"}]}]})",
         "expected a number"},
        {R"({"objects": [{"name": "A", "parent": "Nowhere"}]})", "parent \"Nowhere\" not found"},
        // Each mistake names the file, the object's path and the component.
        {R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"name": "B", "components":
            [{"type": "Holder", "number": "x"}]}]}]})",
         "f.json: A/B#1 Holder.number: expected a number"},
        {R"({"objects": [{"name": "A", "transform": {"type": "Transform", "bogus": 1}}]})",
         "f.json: A Transform: unknown field \"bogus\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "enabled": false, "numbr": 1}]}]})",
         "f.json: A Holder: unknown field \"numbr\""},
        {R"({"things": []})", "expected {\"objects\""},
    };
    for (auto& c : cases) {
        // A new scene for each case keeps objects from an earlier, partly loaded document from
        // answering lookups in the next.
        Scene scene;
        SceneLoader loader(scene);
        auto r = loader.load({}, {{"f.json", parse(c.scene)}});
        EXPECT_FALSE(r.ok()) << c.scene;
        EXPECT_NE(r.message().find(c.expected), std::string::npos) << r.message();
    }
}

TEST_F(Fields, CloneRemapsReferencesInsideTheSubtreeAndKeepsOthers) {
    Scene scene;
    SceneLoader loader(scene);
    ASSERT_TRUE(loader.load({{"Bird", parse(kBird)}}, {{"board.json", parse(kScene)}}).ok());
    GameObject* tpl = scene.findTemplate("Bird");
    GameObject* board = scene.find("Board");
    GameObject* clone = scene.Instantiate(*tpl, board);
    auto* h = clone->GetComponent<Holder>();
    GameObject* wing = clone->find("Wing");
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(h->other.get(), wing);  // inside: remapped
    EXPECT_EQ(h->peer.get(), h);      // itself: remapped
    EXPECT_EQ(h->list[0].get(), wing);
    EXPECT_EQ(h->list[1].get(), board);  // outside: kept
    EXPECT_EQ(clone->parent(), board);
    EXPECT_EQ(scene.find("Board/Bird(Clone)"), clone);

    // Cloning a scene object with references into itself.
    GameObject* copy = scene.Instantiate(*board);
    auto* ch = copy->GetComponent<Holder>();
    // Siblings keep their order in the copy, so the second Slot is again Slot#1 and the reference
    // leads to the copy's own child.
    EXPECT_EQ(ch->other.get(), copy->find("Slot#1"));
    // References inside list entries are remapped as well: the entry pointed at Board, the root
    // being cloned, and now points at the copy.
    EXPECT_EQ(ch->entries[0].target.get(), copy);
    // The template lies outside Board's subtree, so the key stays as it was.
    EXPECT_EQ(ch->byTemplate.entries[0].first.get(), tpl);
    EXPECT_FALSE(copy->find("Slot#1")->activeSelf());
}

TEST_F(Fields, ClonesCopyFieldsKeptOutsideTheComponentLikeTheOthers) {
    Scene scene;
    SceneLoader loader(scene);
    json tplJson = parse(R"({"name": "Boxed", "components": [{"type": "BoxHolder", "before": 1,
        "label": "boxed", "target": "./Child", "count": 4, "after": 2}], "children": [{"name": "Child"}]})");
    auto loaded =
        loader.load({{"Boxed", tplJson}}, {{"board.json", parse(R"({"objects": [{"name": "Board"}]})")}});
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    GameObject* tpl = scene.findTemplate("Boxed");
    auto* original = tpl->GetComponent<BoxHolder>();
    // The second clone shows that making the first one left the template's values and references
    // as they were.
    for (int n = 0; n < 2; ++n) {
        GameObject* clone = scene.Instantiate(*tpl, scene.find("Board"));
        auto* c = clone->GetComponent<BoxHolder>();
        EXPECT_EQ(c->before, 1);
        EXPECT_EQ(c->after, 2);
        // Each clone must own a box of its own. With a shared one, remapping the clone's target
        // would change the template's as well.
        EXPECT_NE(c->box.get(), original->box.get());
        EXPECT_EQ(c->box->label, "boxed");
        EXPECT_EQ(c->box->count, 4);
        EXPECT_EQ(c->box->target.get(), clone->find("Child"));
    }
    // Remapping belongs to the clones; the template still points at its own child after two of
    // them.
    EXPECT_EQ(original->box->target.get(), tpl->find("Child"));
}

TEST_F(Fields, ClonesShareReadOnlyDataAndChangeOnlyTheirOwn) {
    Scene scene;
    SceneLoader loader(scene);
    json keeper = parse(R"({"name": "Keeper", "components": [{"type": "SharedHolder", "curve": [1, 2, 3],
        "targets": ["./Child", "Board"]}], "children": [{"name": "Child"}]})");
    auto loaded =
        loader.load({{"Keeper", keeper}}, {{"board.json", parse(R"({"objects": [{"name": "Board"}]})")}});
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    GameObject* tpl = scene.findTemplate("Keeper");
    GameObject* board = scene.find("Board");
    auto* original = tpl->GetComponent<SharedHolder>();
    auto* a = scene.Instantiate(*tpl, board)->GetComponent<SharedHolder>();
    auto* b = scene.Instantiate(*tpl, board)->GetComponent<SharedHolder>();

    // curve holds no references, so there is nothing to remap and the clones can point at the very
    // same vector as the template.
    EXPECT_EQ(a->curve.get(), original->curve.get());
    EXPECT_EQ(b->curve.get(), original->curve.get());
    // Shared data holding references inside the clone gets a copy of its own, remapped.
    EXPECT_EQ(a->targets[0].get(), a->gameObject().find("Child"));
    EXPECT_EQ(a->targets[1].get(), board);
    EXPECT_EQ(original->targets[0].get(), tpl->find("Child"));
    EXPECT_EQ(b->targets[0].get(), b->gameObject().find("Child"));

    // edit() gives this holder a vector of its own before handing it out for writing. The 9
    // therefore lands in a's data, while b and the template still read 1, 2, 3.
    a->curve.edit()[0] = 9;
    EXPECT_EQ(*a->curve, (std::vector<float>{9, 2, 3}));
    EXPECT_EQ(*b->curve, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(*original->curve, (std::vector<float>{1, 2, 3}));
    // Assigning points b at a new vector and does not write into the shared one, so the template
    // keeps its three values.
    b->curve = {4};
    EXPECT_EQ(*original->curve, (std::vector<float>{1, 2, 3}));

    // Shared data is dumped as a plain list with the holder's current values, here a's edited
    // ones.
    json dumped = StateDump::dumpObject(a->gameObject());
    EXPECT_EQ(dumped["components"]["SharedHolder"]["curve"], json::parse("[9, 2, 3]"));
}

TEST_F(Fields, DumpListsObjectsFieldsAndReferences) {
    Scene scene;
    SceneLoader loader(scene);
    ASSERT_TRUE(loader.load({{"Bird", parse(kBird)}}, {{"board.json", parse(kScene)}}).ok());
    json d = StateDump::dump(scene);
    // Board and its two Slots make three; the Bird template is loaded too but is not part of the
    // dump.
    ASSERT_EQ(d["objects"].size(), 3u);
    const json& board = d["objects"][0];
    EXPECT_EQ(board["path"], "Board");
    EXPECT_EQ(board["components"]["Holder"]["kind"], "large");
    EXPECT_EQ(board["components"]["Holder"]["other"]["path"], "Board/Slot#1");
    EXPECT_EQ(board["components"]["Holder"]["other"]["id"], scene.find("Board/Slot#1")->instanceId());
    // Objects are listed in scene order, parent before children, so index 2 is Slot#1, which the
    // file made inactive.
    EXPECT_EQ(d["objects"][2]["activeInHierarchy"], false);
    // Every object has a Transform, and it is dumped even though the scene file gives Board none.
    EXPECT_TRUE(board["components"].contains("Transform"));
}

TEST_F(Fields, FilesNestedTooDeepAreRefusedNamingTheFile) {
    namespace fs = std::filesystem;
    // Builds well-formed JSON as text: nested(1) is an A whose only child is Leaf. Since the
    // brackets match at any depth, the depth is the only reason left for a refusal.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += R"({"name": "A", "children": [)";
        s += R"({"name": "Leaf"})";
        for (int i = 0; i < depth; ++i) s += "]}";
        return s;
    };
    struct Case {
        const char* folder;
        const char* file;
    };
    Case cases[] = {{"templates", "Deep.json"}, {"scene", "00-deep.json"}};
    int tried = 0;
    for (auto& c : cases) {
        // The process id in the folder name keeps test runs going on at the same time out of each
        // other's files.
        fs::path assets = fs::temp_directory_path() / ("bb-deep-" + std::to_string(::getpid()));
        fs::remove_all(assets);
        fs::create_directories(assets / "templates");
        fs::create_directories(assets / "scene");
        // A scene file wraps its objects in an "objects" list, while a template file is the object
        // itself.
        std::string body =
            std::string(c.folder) == "scene" ? R"({"objects": [)" + nested(20000) + "]}" : nested(20000);
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before loadAssets reads the file.
        std::ofstream(assets / c.folder / c.file) << body;
        Scene scene;
        SceneLoader loader(scene);
        auto r = loader.loadAssets(assets.string());
        ++tried;
        EXPECT_FALSE(r.ok()) << c.file;
        EXPECT_NE(r.message().find((assets / c.folder / c.file).string() + ": nested deeper than"),
                  std::string::npos)
            << r.message().substr(0, 300);
        fs::remove_all(assets);
    }
    std::printf("scene files nested 20,000 deep: %d tried, each refused naming the file\n", tried);
}

// The documents read from the files are freed in the background once the scene is built, so nothing
// built may point into them: the scene and clones of its templates stay whole while that runs and
// after the loader is gone, whether it ends at once or after the scene has been used.
TEST_F(Fields, FilesLoadedStayWholeAfterTheLoaderEnds) {
    namespace fs = std::filesystem;
    fs::path assets = fs::temp_directory_path() / ("bb-files-" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::create_directories(assets / "templates");
    fs::create_directories(assets / "scene");
    std::ofstream(assets / "templates" / "Bird.json") << kBird;
    std::ofstream(assets / "scene" / "10-board.json") << kScene;
    // Compares strings, list entries and dictionary keys with the text of the files, then clones
    // Bird, so data held by the template is read too and not just that of the scene.
    auto check = [](Scene& scene, const char* when) {
        auto* h = scene.find("Board")->GetComponent<Holder>();
        EXPECT_EQ(h->text, "board") << when;
        ASSERT_EQ(h->entries.size(), 1u) << when;
        EXPECT_EQ(h->entries[0].label, "e") << when;
        EXPECT_EQ(h->byName.entries.at(0).first, "first") << when;
        GameObject* bird = scene.Instantiate(*scene.findTemplate("Bird"));
        auto* b = bird->GetComponent<Holder>();
        EXPECT_EQ(b->other.get(), bird->find("Wing")) << when;
        EXPECT_EQ(b->list.at(1).get(), scene.find("Board")) << when;
    };
    // The first round touches the scene only once the loader is gone; the second also uses it
    // straight after loading, when the freeing may still be going on.
    for (bool usedWhileFreeing : {false, true}) {
        Scene scene;
        {
            // The inner block ends the loader while the scene, declared outside it, lives on for
            // the last check.
            SceneLoader loader(scene);
            auto r = loader.loadAssets(assets.string());
            ASSERT_TRUE(r.ok()) << r.message();
            if (usedWhileFreeing) check(scene, "while the loader frees its documents");
        }
        check(scene, "after the loader ended");
    }
    fs::remove_all(assets);
}
