// Scene::Instantiate: the subtree's objects and components are made afresh, then each component's
// fields are copied from the original through its fields() list, references into the subtree pointed
// at the clone. Values are copied as C++ values, so read-only data that a value shares (a sprite's
// texture, a clip's samples) stays shared.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/core/Scene.h"

namespace engine {

namespace {
// The originals and their clones, kept from one clone to the next so that a level's many clones
// allocate their bookkeeping once.
class SubtreeClone : public CloneMap {
  public:
    GameObject* object(GameObject* original) const override {
        GameObject* const* made = find(original);
        return made ? *made : original;
    }
    Component* component(Component* original) const override {
        const GameObject& owner = original->gameObject();
        GameObject* const* made = find(&owner);
        if (!made) return original;
        auto& from = owner.components();
        auto& to = (*made)->components();
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i].get() == original) return to[i].get();
        return nullptr;
    }

    void clear() {
        objects.clear();
        components.clear();
    }
    // Sorted by original once the structure is made, for the lookups.
    void sortObjects() { std::sort(objects.begin(), objects.end()); }

    std::vector<std::pair<const GameObject*, GameObject*>> objects;  // original, clone
    std::vector<std::pair<Component*, Component*>> components;       // original, clone
    std::vector<CollectedField> collected;

  private:
    GameObject* const* find(const GameObject* original) const {
        auto it = std::lower_bound(objects.begin(), objects.end(), original,
                                   [](const auto& e, const GameObject* o) { return e.first < o; });
        return it != objects.end() && it->first == original ? &it->second : nullptr;
    }
};

// One per nesting level: a creation step run by a clone may clone again.
SubtreeClone& scratch(size_t depth) {
    thread_local std::vector<std::unique_ptr<SubtreeClone>> pool;
    while (pool.size() <= depth) pool.push_back(std::make_unique<SubtreeClone>());
    return *pool[depth];
}
thread_local size_t cloneDepth = 0;
}  // namespace

void FieldVisitor::collectOriginal() {
    originalCollected_ = true;
    collected_->clear();
    cursor_ = 0;
    FieldVisitor out(*collected_);
    original_->fields(out);
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return instantiate(original, parent, nullptr);
}

GameObject* Scene::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               GameObject* parent) {
    std::pair<Vector3, Quaternion> placement{position, rotation};
    return instantiate(original, parent, &placement);
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent,
                               const std::pair<Vector3, Quaternion>* placement) {
    // Without a parent the clone keeps the original's world placement; under one, its local values.
    std::pair<Vector3, Quaternion> world{original.transform().position(), original.transform().rotation()};
    if (!placement && !parent) placement = &world;
    SubtreeClone& made = scratch(cloneDepth);
    made.clear();
    struct Depth {
        Depth() { ++cloneDepth; }
        ~Depth() { --cloneDepth; }
    } depth;

    // The objects and components, in the original's order; nothing runs while the scene builds.
    auto cloneObject = [&](auto& self, const GameObject& src, GameObject* under) -> GameObject* {
        auto owned = std::make_unique<GameObject>(src.name);
        GameObject* dst = owned.get();
        dst->scene_ = this;
        dst->tag = src.tag;
        dst->activeSelf_ = src.activeSelf_;
        dst->components_.reserve(src.components_.size());
        dst->children_.reserve(src.children_.size());
        for (auto& sc : src.components_) {
            auto c = ComponentRegistry::createLike(*sc);
            if (!c) throw std::logic_error(std::string("component type not registered: ") + sc->typeName());
            c->enabled_ = sc->enabled_;
            // In the original's order, so the transform comes first as it does there; the scene is
            // building, so adding runs no steps.
            c->gameObject_ = dst;
            if (sc.get() == src.transform_) dst->transform_ = c->as<Transform>();
            made.components.emplace_back(sc.get(), c.get());
            dst->components_.push_back(std::move(c));
        }
        attach(std::move(owned), under);
        registerObject(dst);
        made.objects.emplace_back(&src, dst);
        for (auto& ch : src.children_) self(self, *ch, dst);
        return dst;
    };

    GameObject* clone = nullptr;
    beginBuild();
    try {
        clone = cloneObject(cloneObject, original, parent);
        made.sortObjects();
        for (auto& [src, dst] : made.components) {
            // createLike made the clone from the original's class table when it has one.
            size_t size = dst->class_ && dst->class_ == src->class_ ? dst->class_->size : 0;
            FieldVisitor in(*src, *dst, size, made.collected, made);
            dst->fields(in);
        }
        clone->name = original.name + "(Clone)";
        if (placement) clone->transform().SetPositionAndRotation(placement->first, placement->second);
    } catch (...) {
        --building_;
        throw;
    }
    --building_;
    if (!building() && clone->activeInHierarchy()) activateSubtree(*clone);
    return clone;
}

}  // namespace engine
