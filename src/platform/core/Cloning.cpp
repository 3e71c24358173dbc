// Scene::Instantiate: the subtree's objects and components are made afresh, then each component's
// fields are copied from the original through its fields() list, references into the subtree pointed
// at the clone. Values are copied as C++ values, so read-only data that a value shares (a sprite's
// texture, a clip's samples) stays shared.
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Scene.h"

namespace engine {

namespace {
class SubtreeClone : public CloneMap {
  public:
    GameObject* object(GameObject* original) const override {
        auto it = objects.find(original);
        return it == objects.end() ? original : it->second;
    }
    Component* component(Component* original) const override {
        const GameObject& owner = original->gameObject();
        auto it = objects.find(&owner);
        if (it == objects.end()) return original;
        auto& from = owner.components();
        auto& to = it->second->components();
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i].get() == original) return to[i].get();
        return nullptr;
    }

    std::unordered_map<const GameObject*, GameObject*> objects;
    std::vector<std::pair<Component*, Component*>> components;  // original, clone
};

void cloneStructure(Scene& scene, const GameObject& src, GameObject* parent, SubtreeClone& clone) {
    GameObject* dst = scene.createObject(src.name, parent, src.components()[0]->typeName());
    dst->tag = src.tag;
    dst->SetActive(src.activeSelf());
    clone.objects[&src] = dst;
    clone.components.emplace_back(src.components()[0].get(), dst->components()[0].get());
    for (size_t i = 1; i < src.components().size(); ++i) {
        Component* sc = src.components()[i].get();
        auto made = ComponentRegistry::createLike(*sc);
        if (!made) throw std::logic_error(std::string("component type not registered: ") + sc->typeName());
        made->setEnabled(sc->enabled());
        clone.components.emplace_back(sc, dst->addComponent(std::move(made)));
    }
    for (auto& ch : src.children()) cloneStructure(scene, *ch, dst, clone);
}
}  // namespace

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
    GameObject* clone = nullptr;
    beginBuild();
    try {
        SubtreeClone made;
        cloneStructure(*this, original, parent, made);
        clone = made.objects[&original];
        std::vector<CollectedField> collected;
        for (auto& [src, dst] : made.components) {
            collected.clear();
            FieldVisitor out(collected);
            src->fields(out);
            FieldVisitor in(collected, made);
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
