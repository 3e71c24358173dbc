// Driver steps that tap the screen: {"tap": [x, y]} at a screen point in pixels (origin bottom left)
// and {"tapObject": "path or @id"} at the point where the main camera shows the object. Each presses
// in the next frame, runs that frame, and releases in the one after.
#include <cmath>
#include <cstdio>
#include <string>

#include "app/HeadlessDriver.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/physics/Collider.h"

using nlohmann::json;

namespace {

std::string point(engine::Vector2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", double(p.x), double(p.y));
    return buf;
}

std::string screenSize() {
    return std::to_string(engine::Screen::width) + "x" + std::to_string(engine::Screen::height);
}

bool onScreen(engine::Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < float(engine::Screen::width) && p.y < float(engine::Screen::height);
}

// The centre of the object's collider when it has a live one (what a tap must hit), else its pivot.
engine::Vector3 aimPoint(const engine::GameObject& o) {
    for (engine::Collider* c : o.GetComponents<engine::Collider>())
        if (c->isLive()) return c->bounds().center;
    return o.transform().position();
}

void tap(DriverContext& ctx, engine::Vector2 p) {
    ctx.driver.queuePress(p);
    ctx.driver.frame();
}

}  // namespace

void registerTapSteps() {
    HeadlessDriver::addStep("tap", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
            return "\"tap\" needs [x, y] in screen pixels";
        engine::Vector2 p{a[0].get<float>(), a[1].get<float>()};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !onScreen(p))
            return "tap: " + point(p) + " is off the " + screenSize() + " screen";
        tap(ctx, p);
        return "";
    });
    HeadlessDriver::addStep("tapObject", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_string()) return "\"tapObject\" needs an object path or @id";
        engine::GameObject* o = ctx.findObject(a);
        if (!o) return "tapObject: no object " + a.dump();
        if (!o->activeInHierarchy()) return "tapObject: " + o->path() + " is not active";
        engine::Camera* cam = engine::Camera::main();
        if (!cam)
            return "tapObject: there is no main camera (an enabled Camera on an active object tagged "
                   "\"MainCamera\")";
        engine::Vector3 s = cam->WorldToScreenPoint(aimPoint(*o));
        if (!(s.z >= cam->nearClipPlane)) return "tapObject: " + o->path() + " is behind the main camera";
        engine::Vector2 p{s.x, s.y};
        if (!onScreen(p))
            return "tapObject: " + o->path() + " is off screen at " + point(p) + " on " + screenSize();
        tap(ctx, p);
        return "";
    });
}
