#pragma once
// A UI event: calls bound by name in the scene file ({"target": path, "component": type, "method": name},
// called through Component::callMethod; an empty component means the first component that has the
// method) followed by listeners added in code, in the order they were added. The component "GameObject"
// with the method "SetActive" switches the target on or off by `boolArgument`, as popups are opened.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    bool boolArgument = false;
    void fields(FieldVisitor& v) {
        v.field("target", target);
        v.field("component", component);
        v.field("method", method);
        v.field("boolArgument", boolArgument);
    }
    // False (and a logged error) when the target, the component or the method is missing.
    bool invoke() const;
};

template <class... Args>
class UIEvent {
  public:
    using Listener = std::function<void(Args...)>;
    std::vector<PersistentCall> persistentCalls;

    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        for (auto& c : persistentCalls) c.invoke();
        auto copy = listeners_;  // a listener may add listeners
        for (auto& fn : copy) fn(args...);
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
