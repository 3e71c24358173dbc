// Objects and templates, the hierarchy, activation and the lifecycle steps, the frame and destroys.
// Timers, sequences and delayed calls are in Scheduler.cpp, cloning in Cloning.cpp.
#include "platform/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

GameObject* findRootPath(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& path);

namespace {
// Not owned. A new scene puts itself here and remembers the one before it, which its destructor
// puts back.
Scene* currentScene = nullptr;

// Read once by each Scene constructor, so setting it does not affect scenes that exist already.
Scene::SystemInstaller systemInstaller = nullptr;

// Destroy steps that destroy more run in rounds; past this many in one frame the rest waits for the
// next, so destroy steps that keep destroying each other cannot hang the frame.
constexpr int kDestroyRounds = 16;

// Objects a level holds, so the by-id index does not regrow while a board is built.
constexpr size_t kObjectIndexReserve = 1024;

// The first component of an object: a Transform, or a registered kind of one (the UI's RectTransform).
std::unique_ptr<Component> makeTransform(const std::string& type) {
    // A name that is not registered, or that makes something other than a Transform, falls through
    // to a plain Transform, so the result is never null.
    if (type != Transform::kTypeName)
        if (auto t = ComponentRegistry::create(type); dynamic_cast<Transform*>(t.get())) return t;
    return std::make_unique<Transform>();
}

// The object itself and its descendants; with activeSelfOnly, switched-off descendants (and theirs) are
// left out, since their state does not change with the object's.
void collectSubtree(GameObject& o, std::vector<GameObject*>& out, bool activeSelfOnly) {
    out.push_back(&o);
    for (auto& c : o.children())
        if (!activeSelfOnly || c->activeSelf()) collectSubtree(*c, out, activeSelfOnly);
}

// The components of a subtree in walk order, held by Ref so that steps run over them see destructions.
void collectComponents(GameObject& o, std::vector<Ref<Component>>& out, bool activeSelfOnly) {
    // Only the children are tested against the flag. The starting object's own components are
    // taken even when it is switched off, which deactivateSubtree() needs.
    for (auto& c : o.components()) out.emplace_back(c.get());
    for (auto& c : o.children())
        if (!activeSelfOnly || c->activeSelf()) collectComponents(*c, out, activeSelfOnly);
}

// A list for one walk over a subtree, kept for the next walk at the same depth (a step run by a walk
// may start another), so that a level's many walks allocate their lists once.
template <class T>
class WalkList {
  public:
    WalkList() : list_(acquire()) {}
    ~WalkList() {
        // Emptying the list drops its Refs but keeps its capacity for the next walk at this depth.
        list_.clear();
        --depth();
    }
    WalkList(const WalkList&) = delete;
    WalkList& operator=(const WalkList&) = delete;
    std::vector<T>& operator*() { return list_; }

  private:
    // Counted per thread and per element type, so walks over components and walks over objects do
    // not share lists.
    static size_t& depth() {
        thread_local size_t d = 0;
        return d;
    }
    static std::vector<T>& acquire() {
        // Each list has its own heap allocation because outer walks hold references to theirs.
        // When a step run at depth 0 starts a walk at depth 1, this vector may grow and move its
        // pointers, but the list at depth 0 stays where it is.
        thread_local std::vector<std::unique_ptr<std::vector<T>>> lists;
        size_t d = depth()++;
        while (lists.size() <= d) lists.push_back(std::make_unique<std::vector<T>>());
        return *lists[d];
    }
    std::vector<T>& list_;
};
}  // namespace

Scene::Scene() : scheduler_(*this), previous_(currentScene) {
    currentScene = this;
    byId_.reserve(kObjectIndexReserve);
    Time::time = Time::unscaledTime = Time::deltaTime = Time::unscaledDeltaTime = 0;
    Time::timeAsDouble = Time::unscaledTimeAsDouble = 0;
    Time::timeScale = 1;
    Time::frameCount = 0;
    // Last, when the scene is already current and the clocks are at zero, so the installer may use
    // Scene::current() and Time.
    if (systemInstaller) systemInstaller(*this);
}

void Scene::setSystemInstaller(SystemInstaller installer) {
    systemInstaller = installer;
}

Scene::~Scene() {
    // Unloading runs the disable and destroy steps, so handlers on static events go with their scene.
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i]->activeInHierarchy()) deactivateSubtree(*roots_[i]);
    // Only components whose Awake has run get OnDestroy. This pass marks and frees nothing, so a
    // handler can still reach the other objects of the scene.
    visit([](GameObject& o) {
        for (auto& c : o.components())
            if (c->awoken_) guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
        return true;
    });
    // Stop sequences first so their frames die cleanly.
    scheduler_.stopAll();
    roots_.clear();
    templates_.clear();
    if (currentScene == this) currentScene = previous_;
}

Scene& Scene::current() {
    // Throws instead of returning null; code that may run without a scene asks hasCurrent() first.
    if (!currentScene) throw std::logic_error("no scene");
    return *currentScene;
}
bool Scene::hasCurrent() {
    return currentScene != nullptr;
}

// Reached only after a step has thrown: guarded() calls the step directly and passes a rethrow as
// fn, so steps that succeed never pay for a std::function. The rethrow works because guarded() is
// still inside its catch block.
void Scene::guardedImpl(Component& c, const char* step, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::error(std::string(c.typeName()) + "." + step + " on '" + c.gameObject().path() +
                   "' failed: " + e.what());
    } catch (...) {
        Log::error(std::string(c.typeName()) + "." + step + " on '" + c.gameObject().path() + "' failed");
    }
}

// ---- objects ----

GameObject* Scene::createObject(const std::string& name, GameObject* parent,
                                const std::string& transformType) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    raw->scene_ = this;
    raw->addComponent(makeTransform(transformType));
    // Ownership moves to the parent's children or to the roots; raw stays valid because only the
    // owning pointer moves. Registering comes before activation, so that steps run there can find
    // the object by id.
    attach(std::move(obj), parent);
    registerObject(raw);
    // A new object is active; under an active parent it comes into being active.
    if (raw->activeInHierarchy()) onActivationChanged(*raw, false);
    return raw;
}

GameObject* Scene::createTemplate(const std::string& name, const std::string& transformType) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    raw->scene_ = this;
    // Templates are kept outside roots_, so visits and the per-frame steps do not reach them,
    // though findById() does.
    raw->templateRoot_ = true;
    raw->addComponent(makeTransform(transformType));
    templates_[name] = std::move(obj);
    registerObject(raw);
    return raw;
}

GameObject* Scene::findTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

namespace {
template <class List>
auto lowerId(List& list, uint64_t id) {
    return std::lower_bound(list.begin(), list.end(), id,
                            [](const auto& e, uint64_t i) { return e.first < i; });
}
// Holes are found too, with a null pointer as their second value, so callers must check that as
// well as the end of the list.
template <class List>
auto findId(List& list, uint64_t id) {
    auto it = lowerId(list, id);
    return it != list.end() && it->first == id ? it : list.end();
}
}  // namespace

void Scene::registerObject(GameObject* o) {
    uint64_t id = o->instanceId();
    // The usual case, as ids grow with each object made. An object registered later than a newer
    // one goes to its sorted place instead: with 5 and 9 in the list, 7 is inserted between them.
    if (byId_.empty() || byId_.back().first < id) {
        byId_.emplace_back(id, o);
        return;
    }
    auto it = lowerId(byId_, id);
    if (it != byId_.end() && it->first == id) {
        // Filling a hole again takes it out of the count that decides when to compact.
        if (!it->second) --byIdHoles_;
        it->second = o;
    } else {
        byId_.insert(it, {id, o});
    }
}
void Scene::unregisterObject(GameObject* o) {
    auto it = findId(byId_, o->instanceId());
    if (it == byId_.end() || !it->second) return;
    it->second = nullptr;
    // Removing holes in bulk spares a shift of the list for each destroyed object. With 4 entries
    // the second hole leaves the list alone (2 * 2 is not above 4) and the third compacts it (3 *
    // 2 is).
    if (++byIdHoles_ * 2 > byId_.size()) {
        std::erase_if(byId_, [](const auto& e) { return !e.second; });
        byIdHoles_ = 0;
    }
}

GameObject* Scene::findById(uint64_t id) const {
    auto it = findId(byId_, id);
    return it == byId_.end() ? nullptr : it->second;
}

GameObject* Scene::find(const std::string& path) const {
    if (path.empty()) return nullptr;
    if (path[0] == '@') {
        // "@12" looks up id 12. For "@x", or a number too large for the type, stoull throws, and
        // the lookup gives null.
        try {
            return findById(std::stoull(path.substr(1)));
        } catch (...) {
            return nullptr;
        }
    }
    // "<template>Card/Icon" takes the template "Card" and looks for "Icon" below it;
    // "<template>Card" has no slash and gives the template itself.
    const std::string tpl = "<template>";
    if (path.rfind(tpl, 0) == 0) {
        std::string rest = path.substr(tpl.size());
        size_t slash = rest.find('/');
        GameObject* t = findTemplate(rest.substr(0, slash));
        if (!t || slash == std::string::npos) return t;
        return t->find(rest.substr(slash + 1));
    }
    return findRootPath(roots_, path);
}

void Scene::visit(const std::function<bool(GameObject&)>& fn) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!fn(o)) return;
        // Index loop: a visitor may add children.
        for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i]);
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    visit([&](GameObject& o) {
        // Returning false skips the children too, which is right because nothing below an inactive
        // object is active.
        if (!o.activeInHierarchy()) return false;
        if (o.tag == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// ---- lifecycle ----

void Scene::activateComponent(Component& c) {
    activateComponent(c, Ref<Component>(&c));
}

void Scene::activateComponent(Component& c, const Ref<Component>& ref) {
    if (!c.awoken_) {
        // Set before the step, so that an activation caused by Awake itself does not run it again.
        // A component whose Awake throws still counts as awoken and gets its OnDestroy later.
        c.awoken_ = true;
        guarded(c, "Awake", [&] { c.Awake(); });
    }
    // Awake may have destroyed the component or switched its object off, and then OnEnable must
    // not follow.
    if (!ref || !c.gameObject().activeInHierarchy()) return;
    // enableCalled_ pairs the two steps: OnEnable runs only while it is false, OnDisable only
    // while it is true. A component that is switched off gets Awake but no OnEnable.
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        guarded(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void Scene::activateSubtree(GameObject& obj) {
    WalkList<Ref<Component>> walk;
    auto& comps = *walk;
    // The list is fixed before any step runs, as steps may add or destroy components. Those added
    // meanwhile are activated by componentAdded().
    collectComponents(obj, comps, true);
    for (auto& c : comps) {
        // An earlier step in this walk may have destroyed this component or switched its object
        // off.
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        activateComponent(*c, c);
    }
}

void Scene::deactivateSubtree(GameObject& obj) {
    WalkList<Ref<Component>> walk;
    auto& comps = *walk;
    collectComponents(obj, comps, true);
    for (auto& c : comps) {
        if (!c) continue;
        if (c->enableCalled_) {
            // Cleared first, so that a step that switches the object off again does not get a
            // second OnDisable.
            c->enableCalled_ = false;
            Component& raw = *c;
            guarded(raw, "OnDisable", [&] { raw.OnDisable(); });
        }
        // Tested again because OnDisable may have destroyed the component. Sequences stop even for
        // components that were not enabled.
        if (c) scheduler_.stopSequences(c.get());
    }
}

void Scene::onActivationChanged(GameObject& obj, bool wasActive) {
    // Set before the early returns, since the per-frame list must be rebuilt even when no steps
    // run now.
    frameListStale_ = true;
    if (building() || obj.isTemplate()) return;
    bool now = obj.activeInHierarchy();
    // Switching on a child of an inactive parent leaves it inactive in the hierarchy, so nothing
    // runs until the parent is switched on and its walk reaches the child.
    if (now == wasActive) return;
    if (now)
        activateSubtree(obj);
    else
        deactivateSubtree(obj);
}

void Scene::componentAdded(Component& c) {
    frameListStale_ = true;
    if (building() || c.gameObject().isTemplate()) return;
    if (c.gameObject().activeInHierarchy()) activateComponent(c);
}

void Scene::componentEnabledChanged(Component& c) {
    frameListStale_ = true;
    // Before Awake only the flag matters: activateComponent() reads it afterwards. If Awake itself
    // switches the component on, OnEnable runs here and activateComponent() does not repeat it.
    if (building() || !c.awoken_ || !c.gameObject().activeInHierarchy()) return;
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        guarded(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!c.enabled_ && c.enableCalled_) {
        // Unlike switching off the object, this does not stop the component's sequences.
        c.enableCalled_ = false;
        guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Scene::endBuild() {
    // Builds nest, and only the outermost end runs the steps. The count is put back to zero so
    // that a surplus endBuild() cannot cancel out a later beginBuild().
    if (--building_ > 0) return;
    building_ = 0;
    // By index, since steps may add roots. Those are already activated when created, and the flags
    // on their components keep this loop from repeating their steps.
    for (size_t i = 0; i < roots_.size(); ++i) {
        GameObject& r = *roots_[i];
        if (r.activeInHierarchy()) activateSubtree(r);
    }
}

// ---- hierarchy ----

std::vector<std::unique_ptr<GameObject>>& Scene::siblingsOf(GameObject& o) {
    return o.parent_ ? o.parent_->children_ : roots_;
}

int Scene::siblingIndex(const GameObject& o) const {
    const auto& list = o.parent_ ? o.parent_->children_ : roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &o) return int(i);
    // Reached by a template root, which has no parent and is not among the roots.
    return 0;
}

std::unique_ptr<GameObject> Scene::detach(GameObject& o) {
    frameListStale_ = true;
    auto& list = siblingsOf(o);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &o) {
            // The owner is moved out before its slot is erased, which would otherwise free the
            // object. parent_ keeps its old value, and setSiblingIndex() relies on that to put the
            // object back.
            auto owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

void Scene::attach(std::unique_ptr<GameObject> o, GameObject* parent, int index) {
    frameListStale_ = true;
    // Must be set first, because siblingsOf() picks the list from it.
    o->parent_ = parent;
    auto& list = siblingsOf(*o);
    index = index < 0 ? int(list.size()) : std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, std::move(o));
}

void Scene::reparent(GameObject& o, GameObject* parent) {
    // No activation steps run here. If the move changes whether the object is active, that is for
    // onActivationChanged(), which needs the state from before the move.
    if (auto owned = detach(o)) attach(std::move(owned), parent);
}

void Scene::setSiblingIndex(GameObject& o, int index) {
    // The index counts the siblings without the object itself: moving A in A, B, C to 2 leaves B,
    // C and then gives B, C, A.
    if (auto owned = detach(o)) attach(std::move(owned), o.parent_, index);
}

// ---- destroying ----

void Scene::Destroy(GameObject* obj, float delay) {
    if (!obj || !obj->alive()) return;
    // A delayed destroy does not set destroyPending_, so an immediate one can still be queued in
    // the meantime.
    if (delay > 0) return scheduler_.destroyAfter(obj, delay);
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    frameListStale_ = true;
    // Queued as a Ref: if the object is freed with its parent first, the entry tests false and
    // runDestroys() skips it.
    destroyQueue_.emplace_back(obj);
}

void Scene::Destroy(Component* c, float delay) {
    if (!c || !c->alive()) return;
    // Destroying a Transform destroys its whole object.
    if (dynamic_cast<Transform*>(c)) return Destroy(&c->gameObject(), delay);
    if (delay > 0) return scheduler_.destroyAfter(c, delay);
    if (c->destroyPending_) return;
    c->destroyPending_ = true;
    frameListStale_ = true;
    destroyComponentQueue_.emplace_back(c);
}

void Scene::destroyComponentNow(Component* c) {
    Ref<Component> ref(c);
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        guarded(*c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (!ref) return;
    if (c->awoken_) guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    if (!ref) return;
    scheduler_.forget(c);
    GameObject& o = c->gameObject();
    auto& comps = o.components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == c) {
            // Marked before it is freed, so that Refs to it already test false while its
            // destructor runs.
            c->markDestroyed();
            comps.erase(it);
            break;
        }
    frameListStale_ = true;
}

void Scene::destroyNow(GameObject* obj) {
    Ref<GameObject> ref(obj);
    // Parts of the subtree that are switched off are left out here, as their OnDisable ran when
    // they were switched off.
    if (obj->activeInHierarchy()) deactivateSubtree(*obj);
    if (!ref) return;
    WalkList<Ref<Component>> walk;
    auto& comps = *walk;
    // This walk includes switched-off descendants, since any component that has awoken is due its
    // OnDestroy.
    collectComponents(*obj, comps, false);
    for (auto& c : comps) {
        if (!c) continue;
        Component* raw = c.get();
        if (raw->awoken_) guarded(*raw, "OnDestroy", [&] { raw->OnDestroy(); });
    }
    if (!ref) return;
    // Collect the objects only now: OnDestroy may have added children.
    WalkList<GameObject*> objects;
    auto& list = *objects;
    collectSubtree(*obj, list, false);
    // The whole subtree is dropped from the scheduler and the id index and marked destroyed before
    // any of it is freed, so destructors cannot reach a half-freed neighbour through a Ref.
    for (GameObject* o : list) {
        for (auto& c : o->components()) {
            scheduler_.forget(c.get());
            c->markDestroyed();
        }
        scheduler_.cancelDelayedCalls(o);
        o->markDestroyed();
        unregisterObject(o);
    }
    detach(*obj);  // frees the subtree
}

void Scene::runDestroys() {
    // Destroy steps may destroy more; keep going until the queue settles.
    for (int round = 0; round < kDestroyRounds && (!destroyQueue_.empty() || !destroyComponentQueue_.empty());
         ++round) {
        // The queue is moved out first, so that destroys requested by these steps collect in an
        // empty one and wait for the next round.
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& c : comps)
            if (c) destroyComponentNow(c.get());
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& o : objs)
            if (o) destroyNow(o.get());
    }
}

// ---- frame loop ----

void Scene::addSystem(Phase phase, std::string name, std::function<void()> fn) {
    systems_.push_back(System{phase, std::move(name), std::move(fn)});
}

void Scene::runSystems(Phase phase) {
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i].phase != phase) continue;
        // Caught for each system, so one that fails does not keep the later ones, or the rest of
        // the frame, from running.
        try {
            systems_[i].run();
        } catch (const std::exception& e) {
            Log::error("system " + systems_[i].name + " failed: " + e.what());
        } catch (...) {
            Log::error("system " + systems_[i].name + " failed");
        }
    }
}

namespace {
void collectFrameList(GameObject& o, std::vector<Component*>& out) {
    // A switched-off object leaves out its whole subtree; switching it on marks the list stale
    // again.
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (c->enabled() && !c->destroyPending()) out.push_back(c.get());
    for (auto& ch : o.children()) collectFrameList(*ch, out);
}
}  // namespace

// Components are only freed by runDestroys, so raw pointers stay valid through this pass; each step
// still checks that its component is switched on, since earlier steps may switch things off.
void Scene::runUpdates() {
    // The list changes only with the hierarchy, activation, enabling and the set of components.
    if (frameListStale_) {
        // Cleared before the steps run, so that a change made by a step sets it again and shows in
        // the next frame's list. The pass under way keeps the list it has.
        frameListStale_ = false;
        frameList_.clear();
        for (auto& r : roots_) collectFrameList(*r, frameList_);
    }
    // Every Start in the list runs before the first Update, so an Update can count on what other
    // components set up in Start.
    for (Component* c : frameList_) {
        if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded(*c, "Start", [c] { c->Start(); });
    }
    for (Component* c : frameList_) {
        // A component switched on after the Start loop passed it has not started yet, so its first
        // Update waits for a later frame.
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        guarded(*c, "Update", [c] { c->Update(); });
    }
}

void Scene::tick(float unscaledDelta) {
    // With a time scale of 0.5, a frame of 0.02 s moves game time by 0.01 s; with 0 game time
    // stands still while unscaled time goes on.
    float scaled = unscaledDelta * Time::timeScale;
    Time::unscaledDeltaTime = unscaledDelta;
    Time::deltaTime = scaled;
    // The clocks move before anything else, so all systems and steps of the frame see the same
    // time. The scheduler's own work waits for run(), after the updates.
    scheduler_.advance(scaled, unscaledDelta);
    Time::unscaledTime = float(scheduler_.unscaledTime());
    Time::time = float(scheduler_.time());
    Time::unscaledTimeAsDouble = scheduler_.unscaledTime();
    Time::timeAsDouble = scheduler_.time();
    ++Time::frameCount;

    runSystems(Phase::BeforeUpdate);
    runUpdates();
    runSystems(Phase::AfterUpdate);
    scheduler_.run();
    // After the scheduler, so that objects destroyed by its timers and sequences go in the same
    // frame, and before the end-of-frame systems, which see the scene without them.
    runDestroys();
    runSystems(Phase::EndOfFrame);
}

void Scene::quit() {
    // Collected before any step runs, since a handler may change the hierarchy. Disabled
    // components on active objects are included; disabling and destroying are left to the
    // destructor.
    std::vector<Ref<Component>> comps;
    visit([&](GameObject& o) {
        if (!o.activeInHierarchy()) return false;
        for (auto& c : o.components())
            if (c->awoken_) comps.emplace_back(c.get());
        return true;
    });
    for (auto& r : comps) {
        if (!r) continue;
        Component& c = *r;
        guarded(c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
    }
}

}  // namespace engine
