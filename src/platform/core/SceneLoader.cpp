#include "platform/core/SceneLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/JsonParse.h"
#include "platform/core/Scene.h"

namespace engine {

namespace fs = std::filesystem;

std::string LoadResult::message() const {
    std::string m;
    for (auto& e : errors) m += e + "\n";
    return m;
}

GameObject* resolveScenePath(Scene& scene, const json& ref, GameObject* contextRoot) {
    if (ref.is_string()) {
        std::string p = ref.get<std::string>();
        if (p == ".") return contextRoot;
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
class LoadRefs : public RefContext {
  public:
    LoadRefs(Scene& s, GameObject* root) : scene_(s), root_(root) {}
    json writeObject(const GameObject*) override { return nullptr; }
    json writeComponent(const Component*) override { return nullptr; }
    GameObject* readObject(const json& j) override { return resolveScenePath(scene_, j, root_); }
    Component* readComponent(const json& j, const std::function<bool(Component*)>& accepts) override {
        GameObject* o = readObject(j);
        if (!o) return nullptr;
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

void SceneLoader::buildInto(GameObject* o, const json& obj, GameObject* contextRoot, const std::string& file,
                            LoadResult& result) {
    std::string where = file + ": " + o->path();
    if (obj.contains("tag") && obj["tag"].is_string()) o->tag = obj["tag"].get<std::string>();
    json tdata =
        obj.contains("transform") && obj["transform"].is_object() ? obj["transform"] : json::object();
    tdata.erase("type");
    if (obj.contains("position")) tdata["localPosition"] = obj["position"];
    if (obj.contains("rotation")) tdata["localRotation"] = obj["rotation"];
    if (obj.contains("scale")) tdata["localScale"] = obj["scale"];
    pending_.push_back(
        {o->components()[0].get(), tdata, contextRoot, where + " " + o->components()[0]->typeName()});
    if (obj.contains("components")) {
        if (!obj["components"].is_array()) {
            result.errors.push_back(where + ": \"components\" must be a list");
        } else {
            for (auto& cj : obj["components"]) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    result.errors.push_back(where + ": a component without a \"type\"");
                    continue;
                }
                std::string type = cj["type"].get<std::string>();
                auto made = ComponentRegistry::create(type);
                if (!made) {
                    result.errors.push_back(where + ": unknown component type \"" + type + "\"");
                    continue;
                }
                if (cj.contains("enabled") && cj["enabled"].is_boolean())
                    made->setEnabled(cj["enabled"].get<bool>());
                Component* c = o->addComponent(std::move(made));
                json data = cj;
                data.erase("type");
                data.erase("enabled");
                pending_.push_back({c, data, contextRoot, where + " " + type});
            }
        }
    }
    if (obj.contains("children")) {
        for (auto& ch : obj["children"]) build(ch, o, contextRoot, file, result);
    }
    if (obj.contains("active") && obj["active"].is_boolean()) o->SetActive(obj["active"].get<bool>());
}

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

LoadResult SceneLoader::load(const std::vector<std::pair<std::string, json>>& templates,
                             const std::vector<std::pair<std::string, json>>& sceneFiles) {
    LoadResult result;
    pending_.clear();
    scene_.beginBuild();
    for (auto& [name, obj] : templates) {
        if (!obj.is_object()) {
            result.errors.push_back("template " + name + ": not an object");
            continue;
        }
        GameObject* root = scene_.createTemplate(name, transformTypeOf(obj));
        buildInto(root, obj, root, "template " + name, result);
    }
    for (auto& [file, doc] : sceneFiles) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            result.errors.push_back(file + ": expected {\"objects\": [...]}");
            continue;
        }
        for (auto& obj : doc["objects"]) {
            GameObject* parent = nullptr;
            if (obj.is_object() && obj.contains("parent")) {
                parent = resolveScenePath(scene_, obj["parent"], nullptr);
                if (!parent) {
                    result.errors.push_back(file + ": parent " + obj["parent"].dump() + " not found");
                    continue;
                }
            }
            build(obj, parent, nullptr, file, result);
        }
    }
    for (auto& p : pending_) {
        LoadRefs refs(scene_, p.contextRoot);
        FieldVisitor v(FieldVisitor::Mode::Read, p.data, &refs);
        p.component->fields(v);
        for (auto& e : v.errors()) result.errors.push_back(p.where + "." + e);
        // Keys the component does not list are mistakes in the scene file.
        json known = json::object();
        FieldVisitor w(FieldVisitor::Mode::Write, known, nullptr);
        p.component->fields(w);
        for (auto& [k, _] : p.data.items())
            if (!known.contains(k)) result.errors.push_back(p.where + ": unknown field \"" + k + "\"");
    }
    pending_.clear();
    scene_.endBuild();
    return result;
}

static std::optional<json> readJson(const fs::path& p, LoadResult& result) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        result.errors.push_back(p.string() + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto j = parseJson(ss.str(), &why, /*allowComments=*/true);
    if (!j) result.errors.push_back(p.string() + ": " + why);
    return j;
}

LoadResult SceneLoader::loadAssets(const std::string& assetsDir) {
    LoadResult result;
    auto list = [&](const fs::path& dir) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<std::pair<std::string, json>> templates, scene;
    for (auto& p : list(fs::path(assetsDir) / "templates"))
        if (auto j = readJson(p, result)) templates.emplace_back(p.stem().string(), std::move(*j));
    for (auto& p : list(fs::path(assetsDir) / "scene"))
        if (auto j = readJson(p, result)) scene.emplace_back(p.filename().string(), std::move(*j));
    if (!result.ok()) return result;
    return load(templates, scene);
}

}  // namespace engine
