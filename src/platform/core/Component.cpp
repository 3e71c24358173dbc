/*
 * Forwards a component's calls to its game object, scene and scheduler, and keeps the process-wide
 * tables of component classes. Timer and sequence calls go through scheduler(), so they work only
 * once the component sits on an object in a scene. Calls by name read a table that is filled from
 * fields() on first use. The registry makes components from factories stored by name, or from the
 * factory kept in the class table.
 */
#include "platform/core/Component.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace engine {

// Needs an owner, as do name() and tag(): gameObject_ must be set before the call.
Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}
const std::string& Component::tag() const {
    return gameObject_->tag;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already changed here, so the scene sees the new state; with no object or scene
    // only the flag is kept.
    if (gameObject_ && gameObject_->scene()) gameObject_->scene()->componentEnabledChanged(*this);
}

Scheduler& Component::scheduler() const {
    Scene* scene = gameObject_ ? gameObject_->scene() : nullptr;
    // This also reaches the cancel and query calls, which throw std::logic_error off a scene
    // instead of doing nothing.
    if (!scene) throw std::logic_error(std::string(typeName()) + " is on no object of a scene");
    return scene->scheduler();
}

void Component::InvokeRepeating(const std::string& method, float delay, float period) {
    scheduler().runTimer(this, method, delay, period);
}
void Component::Invoke(const std::string& method, float delay) {
    scheduler().runTimer(this, method, delay, 0);
}
void Component::CancelInvoke(const std::string& method) {
    scheduler().cancelTimer(this, &method);
}
void Component::CancelInvoke() {
    scheduler().cancelTimer(this, nullptr);
}
bool Component::IsInvoking(const std::string& method) const {
    return scheduler().hasTimer(this, method);
}

SequenceHandle Component::StartCoroutine(Sequence sequence) {
    if (!sequence) return {};
    return scheduler().startSequence(this, sequence.release());
}
void Component::StopCoroutine(const SequenceHandle& handle) {
    if (handle) scheduler().stopSequences(this, handle.state().get());
}
void Component::StopAllCoroutines() {
    scheduler().stopSequences(this);
}

void Component::collectMethods() {
    if (methods_) return;
    // The table is filled once per component; a name listed twice keeps the last function.
    methods_ = std::make_unique<std::map<std::string, std::function<void()>>>();
    FieldVisitor v(
        [this](const std::string& n, std::function<void()> fn) { (*methods_)[n] = std::move(fn); });
    fields(v);
}

bool Component::hasMethod(const std::string& method) {
    collectMethods();
    return methods_->count(method) > 0;
}

bool Component::callMethod(const std::string& method) {
    collectMethods();
    auto it = methods_->find(method);
    if (it == methods_->end()) return false;
    auto fn = it->second;  // the call may replace the table
    fn();
    return true;
}

ComponentTypeId newComponentTypeId() {
    static ComponentTypeId next = 0;
    return next++;
}

ComponentClass& componentClassOf(const std::type_info& type) {
    static std::unordered_map<std::type_index, ComponentClass> classes;
    // References into an unordered_map survive rehashing, so components can hold the address in
    // class_.
    return classes[std::type_index(type)];
}

namespace {
std::map<std::string, ComponentRegistry::Factory>& registry() {
    static std::map<std::string, ComponentRegistry::Factory> r;
    return r;
}
}  // namespace

void ComponentRegistry::add(const std::string& name, Factory f) {
    registry()[name] = f;
}
std::unique_ptr<Component> ComponentRegistry::create(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}
std::unique_ptr<Component> ComponentRegistry::createLike(const Component& c) {
    // class_ may have been set by as() alone, without a factory; the lookup by type name covers
    // that case.
    if (c.class_ && c.class_->make) return c.class_->make();
    return create(c.typeName());
}

bool ComponentRegistry::has(const std::string& name) {
    return registry().count(name) > 0;
}

}  // namespace engine
