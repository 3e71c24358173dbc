/*
 * Turns a scene into one JSON value. dump visits the scene's objects, dumpObject collects each
 * one's flags, world position and component fields, and DumpRefs writes references met among those
 * fields as short id and path records. Registered sections are filled last, by calling their
 * functions while the dump is being taken.
 */
#include "platform/core/StateDump.h"

#include <map>
#include <mutex>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
std::map<std::string, std::function<json()>>& sections() {
    // Built on first use, so a section can be added during static initialisation of another source
    // file.
    static std::map<std::string, std::function<json()>> s;
    return s;
}
}  // namespace

json DumpRefs::writeObject(const GameObject* t) {
    // A missing or dead target is written as JSON null.
    if (!t || !t->alive()) return nullptr;
    return json{{"id", t->instanceId()}, {"path", t->path()}};
}
json DumpRefs::writeComponent(const Component* t) {
    if (!t || !t->alive()) return nullptr;
    return json{
        {"id", t->gameObject().instanceId()}, {"path", t->gameObject().path()}, {"type", t->typeName()}};
}

void StateDump::addSection(const std::string& name, std::function<json()> fill) {
    // Adding a name again replaces its earlier function.
    sections()[name] = std::move(fill);
}
void StateDump::removeSection(const std::string& name) {
    sections().erase(name);
}

json StateDump::dumpObject(GameObject& o) {
    DumpRefs refs;
    Vector3 p = o.transform().position();
    json comps = json::object();
    for (auto& c : o.components()) {
        json data = json::object();
        FieldVisitor v(FieldVisitor::Mode::Write, data, &refs);
        c->fields(v);
        // Written after the component's own fields, so it wins over a field also called "enabled".
        data["enabled"] = c->enabled();
        std::string key = c->typeName();
        // Components of one type need distinct keys: three of type Foo become "Foo", "Foo#1" and
        // "Foo#2".
        for (int n = 1; comps.contains(key); ++n) key = std::string(c->typeName()) + "#" + std::to_string(n);
        comps[key] = std::move(data);
    }
    return json{{"id", o.instanceId()},
                {"path", o.path()},
                {"name", o.name},
                {"tag", o.tag},
                {"active", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"position", {p.x, p.y, p.z}},
                {"components", std::move(comps)}};
}

json StateDump::dump(Scene& scene) {
    json objects = json::array();
    scene.visit([&](GameObject& o) {
        objects.push_back(dumpObject(o));
        return true;
    });
    json out{{"frame", Time::frameCount},
             {"time", Time::time},
             {"unscaledTime", Time::unscaledTime},
             {"timeScale", Time::timeScale},
             {"screen", {Screen::width, Screen::height}},
             {"objects", std::move(objects)}};
    // Sections share the top level with the built-in keys, so one named "objects" would replace
    // the object list. They come out in name order, as the map is sorted.
    for (auto& [name, fill] : sections()) out[name] = fill();
    return out;
}

}  // namespace engine
