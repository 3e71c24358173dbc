// Driver steps that work the UI the way a player does: {"press": "path/to/button"} taps the button's
// centre through the same hit test as a real tap, {"type": {"path": ..., "text": ...}} taps an input
// field, types the text and presses enter.
#include <sstream>

#include "app/HeadlessDriver.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

using nlohmann::json;

namespace {

std::string pointText(engine::Vector2 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}

// Checks that a control can be tapped and returns the screen point of its centre.
std::string tappable(engine::Scene& scene, engine::Selectable& control, engine::Vector2& point) {
    engine::GameObject& o = control.gameObject();
    if (!o.activeInHierarchy()) return o.path() + " is not active in hierarchy";
    if (!control.enabled()) return std::string(control.typeName()) + " on " + o.path() + " is switched off";
    if (!control.IsInteractable()) return o.path() + " is not interactable";
    engine::ui::UpdateLayout(scene);
    point = engine::ui::ScreenCenter(o);
    if (point.x < 0 || point.y < 0 || point.x > float(engine::Screen::width) ||
        point.y > float(engine::Screen::height))
        return o.path() + " has its centre " + pointText(point) + " off the screen";
    return "";
}

std::string whatTookIt(engine::Scene& scene, engine::Vector2 point, const engine::GameObject& wanted) {
    engine::Graphic* g = engine::ui::HitTest(scene, point);
    if (!g)
        return "nothing takes taps at " + pointText(point) + " (does " + wanted.path() + " have a graphic?)";
    return "the tap at " + pointText(point) + " landed on " + g->gameObject().path() + ", not on " +
           wanted.path();
}

// Presses and releases at the point over two frames, as a quick real tap.
void tap(DriverContext& ctx, engine::Vector2 point) {
    ctx.driver.queuePress(point);
    ctx.driver.frame();
    ctx.driver.frame();
}

}  // namespace

void registerUiSteps() {
    HeadlessDriver::addStep("press", [](const json& arg, DriverContext& ctx) -> std::string {
        if (!arg.is_string()) return "\"press\" needs the path of a button";
        engine::GameObject* o = ctx.findObject(arg);
        if (!o) return "no object " + arg.get<std::string>();
        auto* button = o->GetComponent<engine::Button>();
        if (!button) return o->path() + " has no Button";
        engine::Scene& scene = ctx.session.scene();
        engine::Vector2 point;
        if (auto err = tappable(scene, *button, point); !err.empty()) return err;
        if (engine::ui::ControlAt(scene, point) != button) return whatTookIt(scene, point, *o);
        engine::Ref<engine::Button> ref(button);
        int before = button->clickCount();
        tap(ctx, point);
        if (!ref) return "";  // its own handler destroyed it after the click
        if (ref->clickCount() == before)
            return o->path() + " did not receive the click at " + pointText(point);
        return "";
    });
    HeadlessDriver::addStep("type", [](const json& arg, DriverContext& ctx) -> std::string {
        if (!arg.is_object() || !arg.contains("path") || !arg.contains("text") || !arg["text"].is_string())
            return "\"type\" needs {\"path\": ..., \"text\": ...}";
        engine::GameObject* o = ctx.findObject(arg["path"]);
        if (!o) return "no object " + arg["path"].dump();
        auto* field = o->GetComponent<engine::InputField>();
        if (!field) return o->path() + " has no InputField";
        engine::Scene& scene = ctx.session.scene();
        engine::Vector2 point;
        if (auto err = tappable(scene, *field, point); !err.empty()) return err;
        if (engine::ui::ControlAt(scene, point) != field) return whatTookIt(scene, point, *o);
        engine::Ref<engine::InputField> ref(field);
        tap(ctx, point);
        if (!ref || !ref->isFocused()) return o->path() + " did not take the focus";
        ctx.driver.queueTyping(arg["text"].get<std::string>(), true);
        ctx.driver.frame();
        if (ref && ref->isFocused()) return o->path() + " is still being edited after enter";
        return "";
    });
}
