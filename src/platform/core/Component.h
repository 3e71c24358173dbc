#pragma once
// Base of every game class: lifecycle steps the engine calls, the authored field list, timers by
// method name and step sequences.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Scheduler;

// Lookups by type go through an integer id per class asked for: whether a concrete class is one of
// them is found once (by dynamic_cast) and then read from that class's table.
using ComponentTypeId = uint32_t;
ComponentTypeId newComponentTypeId();
template <class T>
ComponentTypeId componentTypeId() {
    static const ComponentTypeId id = newComponentTypeId();
    return id;
}
class Component;
struct ComponentClass {
    enum Answer : uint8_t { Unknown, Yes, No };
    std::vector<Answer> isA;                         // by type id
    std::unique_ptr<Component> (*make)() = nullptr;  // once the registry has made one
    size_t size = 0;                                 // of an object, known with `make`
};
// The table of a concrete class.
ComponentClass& componentClassOf(const std::type_info& type);

class Component : public Object {
  public:
    // Lifecycle, in engine order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // Authored fields and methods callable by name.
    virtual void fields(FieldVisitor&) {}
    virtual const char* typeName() const = 0;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const { return tag() == t; }

    // The component's own switch; only components that the engine calls can be switched.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool destroyPending() const { return destroyPending_; }

    // This component as a T (its own class or a base of it), or null.
    template <class T>
    T* as();

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Timers by method name on scaled time; they run on while the object is switched off.
    void InvokeRepeating(const std::string& method, float delay, float period);
    void Invoke(const std::string& method, float delay);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // Step sequences: the sequence runs until its first wait inside this call.
    SequenceHandle StartCoroutine(Sequence sequence);
    void StopCoroutine(const SequenceHandle& handle);
    void StopAllCoroutines();

    // Calls a method listed in fields() by name; false when there is none.
    bool callMethod(const std::string& method);
    bool hasMethod(const std::string& method);

  private:
    friend class GameObject;
    friend class Scene;
    friend class Transform;
    friend class ComponentRegistry;
    GameObject* gameObject_ = nullptr;  // the owner
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyPending_ = false;
    ComponentClass* class_ = nullptr;
    // Made on the first call by name, so components never called by name pay nothing for it.
    std::unique_ptr<std::map<std::string, std::function<void()>>> methods_;
    void collectMethods();
    // The scheduler of this component's own scene.
    Scheduler& scheduler() const;
};

template <class T>
T* Component::as() {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else {
        ComponentTypeId id = componentTypeId<T>();
        if (!class_) class_ = &componentClassOf(typeid(*this));
        auto& table = class_->isA;
        if (id >= table.size()) table.resize(id + 1, ComponentClass::Unknown);
        auto& answer = table[id];
        if (answer == ComponentClass::Unknown)
            answer = dynamic_cast<T*>(this) ? ComponentClass::Yes : ComponentClass::No;
        return answer == ComponentClass::Yes ? static_cast<T*>(this) : nullptr;
    }
}

// Component types by name, for scene files and cloning: ENGINE_COMPONENT(Name) in the class body, and
// one ComponentRegistry::add<Name>() in the registration call of its library (registerEngineTypes(),
// registerGameTypes()).
class ComponentRegistry {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    template <class T>
    static void add() {
        add(T::kTypeName, &make<T>);
    }
    static void add(const std::string& name, Factory f);
    static std::unique_ptr<Component> create(const std::string& name);
    // One more of the component's class, as for a clone.
    static std::unique_ptr<Component> createLike(const Component& c);
    static bool has(const std::string& name);

    template <class T>
    static std::unique_ptr<Component> make() {
        static ComponentClass& cls = []() -> ComponentClass& {
            ComponentClass& c = componentClassOf(typeid(T));
            c.make = &make<T>;
            c.size = sizeof(T);
            return c;
        }();
        auto made = std::make_unique<T>();
        made->class_ = &cls;
        return made;
    }
};

#define ENGINE_COMPONENT(Name)                      \
  public:                                           \
    static constexpr const char* kTypeName = #Name; \
    const char* typeName() const override {         \
        return kTypeName;                           \
    }

}  // namespace engine
