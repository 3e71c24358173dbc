/*
 * Carries a scene object's bounds onto a canvas in two steps, world box to screen and then screen
 * to a parent's local space. Both steps keep a centre and a full size, so the result of the first
 * feeds straight into the second. Resizing works on the rectangle's offsets and needs no camera.
 */
#include "puzzle/canvasGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/math/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/ui/UiSystem.h"

engine::Rect GetColliderScreenRect(const engine::Collider& collider, const engine::Camera* camera) {
    if (!camera) camera = engine::Camera::main();
    if (!camera) return {};
    engine::Bounds b = collider.bounds();
    engine::Vector3 c = b.center, e = b.extents;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The three low bits of i choose the sign per axis: 0 is the corner -x, -y, -z and 5 (binary
    // 101) is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        engine::Vector3 corner{c.x + (i & 1 ? e.x : -e.x), c.y + (i & 2 ? e.y : -e.y),
                               c.z + (i & 4 ? e.z : -e.z)};
        engine::Vector3 s = camera->WorldToScreenPoint(corner);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    // Under perspective the projected centre can differ from the middle of minX..maxX, so it is
    // projected on its own.
    engine::Vector3 sc = camera->WorldToScreenPoint(c);
    return {sc.x, sc.y, maxX - minX, maxY - minY};
}

engine::Rect ScreenRectToLocalRect(const engine::RectTransform& parent, engine::Rect screenRect,
                                   const engine::Camera* camera) {
    // Rectangles are placed by the UI's layout pass, which otherwise runs only when the screen is
    // drawn or touched; bring them up to date so the conversion sees the canvas's current scale.
    if (engine::Scene::hasCurrent()) engine::ui::UpdateLayout(engine::Scene::current());
    engine::Vector2 p, q;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent, {screenRect.x, screenRect.y}, camera, p))
        p = {};
    engine::Vector2 corner{screenRect.x + screenRect.width * 0.5f, screenRect.y + screenRect.height * 0.5f};
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, corner, camera, q)) q = {};
    return {p.x, p.y, 2 * std::fabs(q.x - p.x), 2 * std::fabs(q.y - p.y)};
}

void SetSizeAroundPivot(engine::RectTransform& rt, engine::Vector2 size) {
    engine::Rect r = rt.rect();
    engine::Vector2 d{size.x - r.width, size.y - r.height};
    engine::Vector2 pivot = rt.pivot();
    engine::Vector2 omin = rt.offsetMin(), omax = rt.offsetMax();
    // Width 100 to 140 with pivot.x 0.25: the left edge moves out by 10 and the right by 30, so
    // the pivot point stays put.
    rt.setOffsetMin({omin.x - d.x * pivot.x, omin.y - d.y * pivot.y});
    rt.setOffsetMax({omax.x + d.x * (1 - pivot.x), omax.y + d.y * (1 - pivot.y)});
}

engine::Collider* firstCollider(engine::GameObject& obj) {
    return obj.GetComponentInChildren<engine::Collider>(false);
}
