#pragma once
// The one scene: owns the root objects and the templates, changes the hierarchy, runs the lifecycle
// steps and the frame, and destroys. Timers, step sequences and delayed calls are its scheduler's.
// `Scene::current()` is the engine's documented singleton, the way the game reaches Instantiate,
// Destroy and the lookups.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scheduler.h"

namespace engine {

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& current();
    static bool hasCurrent();

    // Objects. `transformType` names the first component ("Transform", or "RectTransform" for UI).
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr,
                             const std::string& transformType = "Transform");
    GameObject* createTemplate(const std::string& name, const std::string& transformType = "Transform");
    GameObject* findTemplate(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<GameObject>>& templates() const { return templates_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // By path from the root, "#N" for same-named siblings, or "@ID".
    GameObject* find(const std::string& path) const;
    GameObject* findById(uint64_t id) const;

    // Clones an object (a template or a scene object) with its subtree and components. References into
    // the cloned subtree point at the clone; others are kept.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            GameObject* parent = nullptr);
    template <class T>
    T* Instantiate(const T& component, GameObject* parent = nullptr) {
        GameObject* clone = Instantiate(component.gameObject(), parent);
        return componentAtSameIndex<T>(component, *clone);
    }

    // Takes effect at the end of the frame (or after `delay` seconds of game time).
    void Destroy(GameObject* obj, float delay = 0);
    void Destroy(Component* c, float delay = 0);

    // Lookups in scene order (depth first, child order), active objects only unless asked.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        visit([&](GameObject& o) {
            if (found) return false;
            if (!includeInactive && !o.activeInHierarchy()) return false;
            found = o.GetComponent<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        visit([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return false;
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    // Depth-first visit of the live scene; returning false skips that object's children.
    void visit(const std::function<bool(GameObject&)>& fn) const;

    // While building (scene loading), activation runs no lifecycle steps; endBuild() then runs the
    // creation and enable steps of everything active, in scene order.
    void beginBuild() { ++building_; }
    void endBuild();
    bool building() const { return building_ > 0; }

    // One frame: systems before, per-frame steps, systems after, the scheduler's timers, sequences and
    // delayed calls, destroys, end-of-frame systems.
    void tick(float unscaledDelta);
    // Application quit: OnApplicationQuit on every active component.
    void quit();

    // Engine systems (network, physics, UI, animation...) run around the per-frame steps, in the order
    // they were added within their phase; a system that throws is logged like a component step.
    enum class Phase { BeforeUpdate, AfterUpdate, EndOfFrame };
    void addSystem(Phase phase, std::string name, std::function<void()> fn);
    // Adds the engine's systems to every new scene (set once by registerEngineTypes()).
    using SystemInstaller = void (*)(Scene&);
    static void setSystemInstaller(SystemInstaller installer);

    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }

    // Called from lifecycle plumbing.
    void onActivationChanged(GameObject& obj, bool wasActive);
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);

    // Hierarchy changes, all made here: an object is owned by its parent's children or by the roots.
    void reparent(GameObject& obj, GameObject* parent);
    void setSiblingIndex(GameObject& obj, int index);
    int siblingIndex(const GameObject& obj) const;

    // Objects whose names were fixed; internal bookkeeping for ids.
    void registerObject(GameObject* o);
    void unregisterObject(GameObject* o);

    // Runs a component step, catching and logging anything it throws.
    template <class F>
    static void guarded(Component& c, const char* step, F&& fn) {
        try {
            fn();
        } catch (...) {
            guardedImpl(c, step, [] { throw; });
        }
    }

  private:
    template <class T>
    static T* componentAtSameIndex(const T& c, GameObject& clone) {
        auto& comps = c.gameObject().components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].get() == &c) return dynamic_cast<T*>(clone.components()[i].get());
        return nullptr;
    }
    // Logs the exception in flight (rethrown by fn) with the component and step.
    static void guardedImpl(Component& c, const char* step, const std::function<void()>& fn);
    GameObject* instantiate(const GameObject& original, GameObject* parent,
                            const std::pair<Vector3, Quaternion>* placement);
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void runUpdates();
    void runDestroys();
    void runSystems(Phase phase);
    std::vector<std::unique_ptr<GameObject>>& siblingsOf(GameObject& obj);
    std::unique_ptr<GameObject> detach(GameObject& obj);
    // At `index` among the siblings (clamped), or last when negative.
    void attach(std::unique_ptr<GameObject> obj, GameObject* parent, int index = -1);

    Scheduler scheduler_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    // Sorted by id. Ids only grow, so registering appends; unregistering leaves a hole (null) until
    // holes are half the list.
    std::vector<std::pair<uint64_t, GameObject*>> byId_;
    size_t byIdHoles_ = 0;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    struct System {
        Phase phase;
        std::string name;
        std::function<void()> run;
    };
    std::vector<System> systems_;
    std::vector<Component*> frameList_;  // components of the per-frame steps, in scene order
    bool frameListStale_ = true;
    Scene* previous_ = nullptr;
    int building_ = 0;
    void activateSubtree(GameObject& obj);
    void deactivateSubtree(GameObject& obj);
    void activateComponent(Component& c);
    // With a Ref the caller holds already, to see the component destroyed by its own steps.
    void activateComponent(Component& c, const Ref<Component>& held);
    friend class GameObject;
};

// Shorthands the game code uses.
inline GameObject* Instantiate(const GameObject& o, GameObject* parent = nullptr) {
    return Scene::current().Instantiate(o, parent);
}
inline GameObject* Instantiate(const GameObject& o, Vector3 pos, Quaternion rot,
                               GameObject* parent = nullptr) {
    return Scene::current().Instantiate(o, pos, rot, parent);
}
// Destroys go to the target's own scene, which keeps a delayed one until it is due.
inline void Destroy(GameObject* o, float delay = 0) {
    if (o && o->scene()) o->scene()->Destroy(o, delay);
}
inline void Destroy(Component* c, float delay = 0) {
    if (c && c->gameObject().scene()) c->gameObject().scene()->Destroy(c, delay);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Scene::current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Scene::current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
