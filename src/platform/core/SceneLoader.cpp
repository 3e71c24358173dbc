/*
 * Turns parsed JSON into live scene objects in two passes over one shared list, `pending_`. The
 * first pass creates objects and components and queues one entry per component; the second fills
 * in their fields, so a field may refer to an object created after it. `loadAssets` reads and
 * parses the files on a few threads, passes the documents to `load`, and afterwards moves them
 * into a `Release` to be freed in the background. Problems are gathered as strings in a
 * `LoadResult`; a file that fails to parse ends the work before the scene is touched.
 */
#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/core/JsonParse.h"
#include "platform/core/ReadFile.h"
#include "platform/core/Scene.h"

namespace engine {

namespace fs = std::filesystem;

// Threads that parse scene files beside the loading one; the largest file bounds the time anyway.
constexpr size_t kParseHelpers = 3;

// Documents freed by a helper thread and by whoever ends the loader, one at a time, so the end waits
// at most for the one the helper is freeing, however busy the machine.
struct SceneLoader::Release {
    // Filled completely before the helper starts and not resized afterwards, since both threads
    // index into it without a lock.
    std::vector<json> docs;
    std::atomic<size_t> next{0};
    std::future<void> helper;

    // `fetch_add` hands out each index once, so two threads never free the same document. With 2
    // documents the calls yield 0, 1, then 2, which ends the loop.
    void drain() {
        for (size_t i; (i = next.fetch_add(1)) < docs.size();) docs[i] = json();
    }
    // Helps with what is left, then waits for the helper, which holds a plain pointer to this
    // object and must be done before `docs` goes away.
    ~Release() {
        drain();
        if (helper.valid()) helper.get();
    }
};

SceneLoader::SceneLoader(Scene& scene) : scene_(scene) {}
// Defined here because `unique_ptr<Release>` needs the complete type to destroy it, and the header
// only declares it.
SceneLoader::~SceneLoader() = default;

std::string LoadResult::message() const {
    std::string m;
    for (auto& e : errors) m += e + "\n";
    return m;
}

// Returns null both for a null reference and for one that matches nothing, so a caller that cares
// must tell them apart itself. In an object, "template" is tried before "path", and "path" before
// "id".
GameObject* resolveScenePath(Scene& scene, const json& ref, GameObject* contextRoot) {
    if (ref.is_string()) {
        std::string p = ref.get<std::string>();
        if (p == ".") return contextRoot;
        // "./Arm/Hand" looks up "Arm/Hand" below the context root. Outside a template there is no
        // such root and the result is null.
        if (p.rfind("./", 0) == 0) return contextRoot ? contextRoot->find(p.substr(2)) : nullptr;
        return scene.find(p);
    }
    if (ref.is_object()) {
        if (ref.contains("template") && ref["template"].is_string())
            return scene.findTemplate(ref["template"].get<std::string>());
        if (ref.contains("path")) return resolveScenePath(scene, ref["path"], contextRoot);
        if (ref.contains("id") && ref["id"].is_number_unsigned())
            return scene.findById(ref["id"].get<uint64_t>());
    }
    return nullptr;
}

namespace {
// Resolves the references of one pending component against the scene and that component's own
// context root. Loading only reads, so the write half returns null.
class LoadRefs : public RefContext {
  public:
    LoadRefs(Scene& s, GameObject* root) : scene_(s), root_(root) {}
    json writeObject(const GameObject*) override { return nullptr; }
    json writeComponent(const Component*) override { return nullptr; }
    GameObject* readObject(const json& j) override { return resolveScenePath(scene_, j, root_); }
    Component* readComponent(const json& j, const std::function<bool(Component*)>& accepts) override {
        GameObject* o = readObject(j);
        if (!o) return nullptr;
        // An explicit index picks by position, where 0 is the transform, and one past the end
        // gives null. Without an index the first component that `accepts` approves is taken.
        if (j.is_object() && j.contains("component") && j["component"].is_number_unsigned()) {
            size_t i = j["component"].get<size_t>();
            return i < o->components().size() ? o->components()[i].get() : nullptr;
        }
        for (auto& c : o->components())
            if (accepts(c.get())) return c.get();
        return nullptr;
    }

  private:
    Scene& scene_;
    GameObject* root_;
};

std::string transformTypeOf(const json& obj) {
    if (obj.contains("transform") && obj["transform"].is_object() && obj["transform"].contains("type"))
        return obj["transform"]["type"].get<std::string>();
    return "Transform";
}
}  // namespace

// Fills an object that already exists, which lets template roots and ordinary objects share this
// code. Fields are only queued here, the transform's first, then those of the components, then
// those of the children.
void SceneLoader::buildInto(GameObject* o, const json& obj, GameObject* contextRoot, const std::string& file,
                            LoadResult& result) {
    auto where = [&] { return file + ": " + o->path(); };
    if (auto tag = obj.find("tag"); tag != obj.end() && tag->is_string()) o->tag = tag->get<std::string>();
    // Component 0 is taken to be the transform. The null `data` is what marks this entry as a
    // transform in the second pass.
    Pending transform{o->components()[0].get(), nullptr, json::object(), contextRoot, &file};
    if (auto t = obj.find("transform"); t != obj.end() && t->is_object()) {
        transform.owned = *t;
        // The type was already used to create the object; left in, it would be reported as an
        // unknown field later.
        transform.owned.erase("type");
    }
    // The shorthand is applied after the "transform" block and wins over it: "position" replaces a
    // "localPosition" given there.
    for (auto [key, field] :
         {std::pair{"position", "localPosition"}, {"rotation", "localRotation"}, {"scale", "localScale"}})
        if (auto v = obj.find(key); v != obj.end()) transform.owned[field] = *v;
    pending_.push_back(std::move(transform));
    if (auto comps = obj.find("components"); comps != obj.end()) {
        if (!comps->is_array()) {
            result.errors.push_back(where() + ": \"components\" must be a list");
        } else {
            for (auto& cj : *comps) {
                auto type = cj.is_object() ? cj.find("type") : cj.end();
                if (!cj.is_object() || type == cj.end() || !type->is_string()) {
                    result.errors.push_back(where() + ": a component without a \"type\"");
                    continue;
                }
                const std::string& typeName = type->get_ref<const std::string&>();
                auto made = ComponentRegistry::create(typeName);
                // An unknown type skips this component only, so one load can report several
                // mistakes.
                if (!made) {
                    result.errors.push_back(where() + ": unknown component type \"" + typeName + "\"");
                    continue;
                }
                if (auto en = cj.find("enabled"); en != cj.end() && en->is_boolean())
                    made->setEnabled(en->get<bool>());
                Component* c = o->addComponent(std::move(made));
                // Keeps a pointer into the document, so the caller's JSON must neither move nor
                // change until the second pass is over.
                pending_.push_back({c, &cj, json(), contextRoot, &file});
            }
        }
    }
    if (auto children = obj.find("children"); children != obj.end()) {
        // Children inherit the same context root, so "./" means the template's root at any depth,
        // not the direct parent.
        for (auto& ch : *children) build(ch, o, contextRoot, file, result);
    }
    if (auto active = obj.find("active"); active != obj.end() && active->is_boolean())
        o->SetActive(active->get<bool>());
}

// Returns null for an entry without a usable name; its children are then skipped as well.
GameObject* SceneLoader::build(const json& obj, GameObject* parent, GameObject* contextRoot,
                               const std::string& file, LoadResult& result) {
    if (!obj.is_object() || !obj.contains("name") || !obj["name"].is_string()) {
        result.errors.push_back(file + ": an object without a \"name\"");
        return nullptr;
    }
    GameObject* o = scene_.createObject(obj["name"].get<std::string>(), parent, transformTypeOf(obj));
    buildInto(o, obj, contextRoot, file, result);
    return o;
}

// Errors do not stop the passes, so `endBuild` is also reached when some were recorded.
LoadResult SceneLoader::load(const std::vector<std::pair<std::string, json>>& templates,
                             const std::vector<std::pair<std::string, json>>& sceneFiles) {
    LoadResult result;
    pending_.clear();
    scene_.beginBuild();
    // A deque keeps its elements in place as it grows; a vector would move the strings and leave
    // `Pending::file` dangling.
    std::deque<std::string> labels;  // the pending fields point at them
    for (auto& [name, obj] : templates) {
        if (!obj.is_object()) {
            result.errors.push_back("template " + name + ": not an object");
            continue;
        }
        // The template takes its name from the list, so a "name" key in its JSON is not read.
        GameObject* root = scene_.createTemplate(name, transformTypeOf(obj));
        buildInto(root, obj, root, labels.emplace_back("template " + name), result);
    }
    for (auto& [file, doc] : sceneFiles) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            result.errors.push_back(file + ": expected {\"objects\": [...]}");
            continue;
        }
        for (auto& obj : doc["objects"]) {
            GameObject* parent = nullptr;
            if (obj.is_object() && obj.contains("parent")) {
                // Parents are resolved at once, unlike field references, so a parent must come
                // earlier in this file or in a preceding one.
                parent = resolveScenePath(scene_, obj["parent"], nullptr);
                if (!parent) {
                    result.errors.push_back(file + ": parent " + obj["parent"].dump() + " not found");
                    continue;
                }
            }
            build(obj, parent, nullptr, file, result);
        }
    }
    std::vector<CollectedField> listed;
    std::vector<std::string_view> known;
    for (auto& p : pending_) {
        bool isTransform = p.data == nullptr;
        // The visitor is given mutable JSON, hence the cast; the const promise to the caller
        // relies on Read mode leaving the document unchanged.
        json& data = isTransform ? p.owned : const_cast<json&>(*p.data);
        auto where = [&] {
            return *p.file + ": " + p.component->gameObject().path() + " " + p.component->typeName();
        };
        LoadRefs refs(scene_, p.contextRoot);
        FieldVisitor v(FieldVisitor::Mode::Read, data, &refs);
        p.component->fields(v);
        for (auto& e : v.errors()) result.errors.push_back(where() + "." + e);
        // Keys the component does not list are mistakes in the scene file. A component entry's "type"
        // and "enabled" belong to the entry, so no component may list fields of those names.
        listed.clear();
        // A second visit collects the field names, so `fields` must list the same fields whether
        // it is reading or listing.
        FieldVisitor names(listed);
        p.component->fields(names);
        known.clear();
        for (auto& f : listed) known.emplace_back(f.name);
        auto lists = [&](const std::string& key) {
            return std::find(known.begin(), known.end(), std::string_view(key)) != known.end();
        };
        // For {"type": "Lamp", "enabled": true, "rnage": 5} the first two keys are passed over and
        // "rnage" is reported, unless the component lists it.
        for (auto& [k, _] : data.items()) {
            if (!isTransform && (k == "type" || k == "enabled")) {
                if (lists(k)) result.errors.push_back(where() + ": a field may not be called \"" + k + "\"");
            } else if (!lists(k)) {
                result.errors.push_back(where() + ": unknown field \"" + k + "\"");
            }
        }
    }
    // The entries point into `labels` and the caller's documents, so they must not outlast this
    // call.
    pending_.clear();
    scene_.endBuild();
    return result;
}

namespace {
// After `readJson`, either `doc` holds a value or `error` says why not.
struct ParsedFile {
    fs::path path;
    std::optional<json> doc;
    std::string error;
};

void readJson(ParsedFile& f) {
    std::string text;
    if (!readWholeFile(f.path.string(), text)) {
        f.error = f.path.string() + ": cannot be read";
        return;
    }
    std::string why;
    f.doc = parseJson(text, &why, /*allowComments=*/true);
    if (!f.doc) f.error = f.path.string() + ": " + why;
}

// The files are independent, so a few threads read and parse them, the largest first.
void readAll(std::vector<ParsedFile>& files) {
    std::vector<std::pair<uintmax_t, ParsedFile*>> bySize;
    for (auto& f : files) {
        std::error_code ec;
        auto n = fs::file_size(f.path, ec);
        // A file whose size cannot be had counts as 0 and goes last; reading it then reports any
        // real problem.
        bySize.emplace_back(ec ? 0 : n, &f);
    }
    // Starting with the largest keeps a long parse from beginning when the other threads have run
    // out of work. Only the pointers are sorted, so `files` keeps its order.
    std::stable_sort(bySize.begin(), bySize.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < bySize.size();) readJson(*bySize[i].second);
    };
    // With 8 hardware threads and 5 files this is min(7, 3, 2) = 2 helpers. `hardware_concurrency`
    // may return 0, and the `max` keeps the subtraction from wrapping around.
    size_t helpers = std::min<size_t>(
        {std::max(1u, std::thread::hardware_concurrency()) - 1, kParseHelpers, files.size() / 2});
    // Declared after the data the tasks use by reference: if `work()` throws here, these futures
    // are destroyed first and wait for their tasks.
    std::vector<std::future<void>> running;
    try {
        for (size_t i = 0; i < helpers; ++i) running.push_back(std::async(std::launch::async, work));
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running and this one share the files.
    }
    work();
    for (auto& r : running) r.get();
}
}  // namespace

LoadResult SceneLoader::loadAssets(const std::string& assetsDir) {
    LoadResult result;
    auto list = [&](const fs::path& dir) {
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code, a missing directory gives an empty list instead of an exception.
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory order is unspecified, and the order of scene files decides which parents
        // already exist.
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<ParsedFile> files;
    for (auto& p : list(fs::path(assetsDir) / "templates")) files.push_back({p, std::nullopt, ""});
    size_t templateCount = files.size();
    for (auto& p : list(fs::path(assetsDir) / "scene")) files.push_back({p, std::nullopt, ""});
    readAll(files);
    std::vector<std::pair<std::string, json>> templates, scene;
    for (size_t i = 0; i < files.size(); ++i) {
        auto& f = files[i];
        if (!f.doc) {
            result.errors.push_back(f.error);
            continue;
        }
        // Templates go by the bare stem, "Enemy" for Enemy.json; scene files keep the full name
        // for messages.
        if (i < templateCount)
            templates.emplace_back(f.path.stem().string(), std::move(*f.doc));
        else
            scene.emplace_back(f.path.filename().string(), std::move(*f.doc));
    }
    if (!result.ok()) return result;
    result = load(templates, scene);
    // On a repeated call this assignment destroys the previous `Release`, which first finishes
    // freeing its documents. It comes after `load`, when no pending entry points into the
    // documents any more.
    release_ = std::make_unique<Release>();
    release_->docs.reserve(templates.size() + scene.size());
    for (auto* docs : {&templates, &scene})
        for (auto& [_, doc] : *docs) release_->docs.push_back(std::move(doc));
    try {
        release_->helper = std::async(std::launch::async, [r = release_.get()] { r->drain(); });
    } catch (const std::system_error&) {
        // No thread to be had: the destructor frees them all.
    }
    return result;
}

}  // namespace engine
