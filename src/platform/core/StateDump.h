#pragma once
// The scene's state as JSON: every object with its id, path, flags, world position and each
// component's fields under its class name, plus sections that engine systems add (audio, store...).
#include <functional>
#include <string>

#include "platform/core/Fields.h"

namespace engine {

class Scene;
class GameObject;

class StateDump {
  public:
    static json dump(Scene& scene);
    static json dumpObject(GameObject& o);
    // A named top-level section filled when a dump is taken.
    static void addSection(const std::string& name, std::function<json()> fill);
    static void removeSection(const std::string& name);
};

// Writes references as {"id", "path"}.
class DumpRefs : public RefContext {
  public:
    json writeObject(const GameObject* t) override;
    json writeComponent(const Component* t) override;
    GameObject* readObject(const json&) override { return nullptr; }
    Component* readComponent(const json&, const std::function<bool(Component*)>&) override { return nullptr; }
};

}  // namespace engine
