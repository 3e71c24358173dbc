#pragma once
// Scene and template files. The scene is every JSON file under <assets>/scene/, merged in file-name
// order; templates are the files under <assets>/templates/, one object each, named by the file.
//
// An object: {"name", "tag", "active", "parent" (top level only: attach under an earlier object),
//   "transform": {"type": "RectTransform", ...fields} (optional), "position"/"rotation"/"scale"
//   (local, shorthand), "components": [{"type": "Name", "enabled": true, ...fields}], "children": [...]}
// References: "Root/Child#1" (scene path), "./Child" (relative to the template being loaded),
// {"template": "Name"}, {"path": "...", "component": index}, or null.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

class Scene;
class GameObject;

struct LoadResult {
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
    std::string message() const;
};

class SceneLoader {
  public:
    explicit SceneLoader(Scene& scene);
    // Frees what is left of the documents of loadAssets (waiting for the one being freed elsewhere).
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Loads templates then the scene files, then activates the scene. Any error fails the load. The
    // parsed documents are freed on a thread of their own while the game goes on, so a loader kept
    // until the first frames are done takes that off the start-up.
    LoadResult loadAssets(const std::string& assetsDir);
    // Loads documents already parsed: templates (name -> object JSON) and scene files, in order.
    LoadResult load(const std::vector<std::pair<std::string, json>>& templates,
                    const std::vector<std::pair<std::string, json>>& sceneFiles);

  private:
    // Fields are read once every object exists, so that references resolve in any order. A
    // component's fields are read from its entry in the document, which outlives the load; the
    // transform's are gathered from the object's keys into `owned`.
    struct Pending {
        Component* component;
        const json* data;
        json owned;
        GameObject* contextRoot;  // for "./" paths
        const std::string* file;
    };
    GameObject* build(const json& obj, GameObject* parent, GameObject* templateRoot, const std::string& file,
                      LoadResult& result);
    void buildInto(GameObject* o, const json& obj, GameObject* contextRoot, const std::string& file,
                   LoadResult& result);
    Scene& scene_;
    std::vector<Pending> pending_;
    struct Release;
    std::unique_ptr<Release> release_;
};

// Resolves one reference the way scene files write them; used by the loader and the driver.
GameObject* resolveScenePath(Scene& scene, const json& ref, GameObject* contextRoot);

}  // namespace engine
