#pragma once
// The transform of UI objects: a rectangle placed by anchors in its parent's rectangle, a pivot, an
// anchored position and a size delta. Under a screen-space canvas, world space is screen pixels (origin
// bottom left), so world corners are screen points.
#include <memory>

#include "platform/core/Transform.h"
#include "platform/math/Vector.h"

namespace engine {

class Camera;
namespace ui {
struct NodeCache;
}

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    bool operator==(const Rect&) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Transform {
    ENGINE_COMPONENT(RectTransform)
  public:
    RectTransform();
    ~RectTransform() override;
    void fields(FieldVisitor& v) override;

    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vector2 a);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vector2 a);
    Vector2 pivot() const { return pivot_; }
    void setPivot(Vector2 p);
    // Position of the pivot relative to the anchors' reference point.
    Vector2 anchoredPosition() const {
        syncFromLocalPosition();
        return anchoredPosition_;
    }
    void setAnchoredPosition(Vector2 p);
    // Size minus the size of the anchors' spread in the parent.
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 s);
    // Lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    Vector2 offsetMin() const;
    void setOffsetMin(Vector2 o);
    Vector2 offsetMax() const;
    void setOffsetMax(Vector2 o);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space (the pivot is at the origin).
    Rect rect() const;
    // Lower left, upper left, upper right, lower right, in world space.
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    void GetLocalCorners(Vector3 (&corners)[4]) const;

    // Size of the parent's rectangle (the screen for a root canvas without a parent rectangle).
    Vector2 parentSize() const;

    // Layout plumbing: places the rectangle in a parent rectangle of the given size and pivot, keeping any
    // move made through the plain Transform API since the last placement.
    void place(Vector2 parentSize, Vector2 parentPivot);
    // A root canvas covers the screen above `bottom` pixels kept clear: centred there, scaled by the canvas
    // scale factor.
    void driveAsRootCanvas(float screenWidth, float screenHeight, float scaleFactor, float bottom = 0);
    Vector2 cachedSize() const { return cachedSize_; }
    // The UI components of this object, looked up again only when its component list changes.
    const ui::NodeCache& uiComponents() const;

  private:
    friend class HorizontalOrVerticalLayoutGroup;
    friend struct UiLayoutAccess;
    // Takes any move made through the plain Transform API into the anchored position.
    void syncFromLocalPosition() const;
    void updateLocalPosition();
    void computePlacement(Vector2 parentSize, Vector2 parentPivot);
    // The anchors' reference point for the pivot, in the parent's local space.
    Vector2 anchorReference(Vector2 parentSize, Vector2 parentPivot) const;
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 placedLocal_{};  // localPosition x/y as last computed from the anchors
    Vector2 cachedSize_{100, 100};
    std::unique_ptr<ui::NodeCache> cache_;
};

// Screen-point conversions for UI rectangles. `camera` null means a canvas drawn directly over the screen.
struct RectTransformUtility {
    // The point in `rect`'s local space under a screen point; false when the point's ray misses the
    // rectangle's plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
    // A world point in screen pixels; with no camera the world point is already one.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
};

}  // namespace engine
