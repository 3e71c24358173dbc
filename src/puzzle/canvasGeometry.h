#pragma once
// Placing a floating text or a highlight over a scene object on a canvas: the object's collider as a
// rectangle on the screen, and a screen rectangle in a UI rectangle's local space. Rectangles here
// hold a centre (x, y) and a full width and height.
#include "platform/ui/RectTransform.h"

namespace engine {
class Camera;
class Collider;
}  // namespace engine

// x, y: the screen point of the bounds' centre; width, height: the extent of the eight projected corners.
// No camera: the main camera.
engine::Rect GetColliderScreenRect(const engine::Collider& collider, const engine::Camera* camera);
// x, y: the local point under the rectangle's (x, y); width, height: twice the local distance to the
// point under its upper-right half-size corner. A point that cannot be converted counts as (0, 0).
engine::Rect ScreenRectToLocalRect(const engine::RectTransform& parent, engine::Rect screenRect,
                                   const engine::Camera* camera);
// Gives rt the size while its pivot keeps its place.
void SetSizeAroundPivot(engine::RectTransform& rt, engine::Vector2 size);
// The first collider on obj or on its switched-on descendants, null when there is none.
engine::Collider* firstCollider(engine::GameObject& obj);
