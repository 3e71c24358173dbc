/*
 * Keeps the object tree's activity state, components and textual paths. Activity and template
 * status are worked out by walking up the parents on each query, so a change to one object needs
 * no update below it. Path building and lookup share one numbering of same-named siblings, by
 * their order in the list, so reordering or removing siblings can change what a path means. When
 * an object belongs to a scene, the scene is told of activation changes and added components.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children and components go with their owner; mark them destroyed for any Ref left behind.
    for (auto& c : components_) c->markDestroyed();
    markDestroyed();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
        // A template root counts as inactive whatever its own flag says, and so does everything
        // below it.
        if (o->templateRoot_) return false;
    }
    return true;
}

bool GameObject::isTemplate() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->templateRoot_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes, since the scene needs the earlier state to compare
    // with.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (scene_) scene_->onActivationChanged(*this, was);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    if (auto* t = raw->as<Transform>()) {
        // The first Transform goes to the front, wherever it comes in the order of adding, and
        // returns without notifying the scene. A later one is appended like other components.
        if (!transform_) {
            transform_ = t;
            components_.insert(components_.begin(), std::move(c));
            return raw;
        }
    }
    components_.push_back(std::move(c));
    if (scene_) scene_->componentAdded(*raw);
    return raw;
}

std::string GameObject::path() const {
    std::string seg = name;
    const std::vector<std::unique_ptr<GameObject>>* siblings = nullptr;
    if (parent_)
        siblings = &parent_->children_;
    else if (scene_ && !templateRoot_)
        siblings = &scene_->roots();
    if (siblings) {
        // Counts same-named siblings ahead of this one: three called "Item" become "Item",
        // "Item#1" and "Item#2".
        int same = 0;
        for (auto& s : *siblings) {
            if (s.get() == this) break;
            if (s->name == name) ++same;
        }
        if (same > 0) seg += "#" + std::to_string(same);
    }
    if (parent_) return parent_->path() + "/" + seg;
    if (templateRoot_) return "<template>" + seg;
    return seg;
}

static GameObject* findIn(const std::vector<std::unique_ptr<GameObject>>& list, const std::string& seg) {
    std::string name = seg;
    int index = 0;
    // Only a "#" followed entirely by digits is an index; "Item#" or "Item#a" is taken as a plain
    // name.
    if (auto hash = seg.rfind('#'); hash != std::string::npos && hash + 1 < seg.size()) {
        bool digits = true;
        for (size_t i = hash + 1; i < seg.size(); ++i) digits = digits && isdigit((unsigned char)seg[i]);
        if (digits) {
            name = seg.substr(0, hash);
            index = std::stoi(seg.substr(hash + 1));
        }
    }
    int seen = 0;
    for (auto& o : list)
        if (o->name == name) {
            if (seen == index) return o.get();
            ++seen;
        }
    return nullptr;
}

GameObject* GameObject::find(const std::string& relativePath) const {
    const GameObject* cur = this;
    size_t start = 0;
    while (cur && start <= relativePath.size()) {
        size_t slash = relativePath.find('/', start);
        std::string seg =
            relativePath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty segments are skipped, so "a//b" equals "a/b" and an empty path returns this
        // object. A missing segment makes cur null, which ends the loop.
        if (!seg.empty()) cur = findIn(cur->children_, seg);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* findRootPath(const std::vector<std::unique_ptr<GameObject>>& roots, const std::string& path) {
    size_t slash = path.find('/');
    GameObject* root = findIn(roots, path.substr(0, slash));
    // Without a slash the root itself is the answer; npos + 1 wraps to 0 and would search the
    // whole path again below it.
    if (!root || slash == std::string::npos) return root;
    return root->find(path.substr(slash + 1));
}

}  // namespace engine
