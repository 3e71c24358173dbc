/*
 * Turns anchors, pivot, size delta and anchored position into a local position and size, and turns
 * a directly moved local position back into an anchored one. Setters change their field and then
 * recompute the position from the parent's rectangle, while place takes the parent's size and
 * pivot from its caller. placedLocal_ holds the x and y last computed here, so a localPosition_
 * that differs from it marks a move made from outside, which has to be taken in before it is
 * overwritten. The rest converts screen points to points on a rectangle and keeps a lookup of the
 * object's UI components.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/NodeCache.h"
#include "platform/ui/ScrollRect.h"

namespace engine {

void RectTransform::fields(FieldVisitor& v) {
    // A pending direct move has to reach anchoredPosition_ first, or the old value would be
    // written out.
    if (v.mode() == FieldVisitor::Mode::Write) syncFromLocalPosition();
    v.field("anchorMin", anchorMin_);
    v.field("anchorMax", anchorMax_);
    v.field("anchoredPosition", anchoredPosition_);
    v.field("sizeDelta", sizeDelta_);
    v.field("pivot", pivot_);
    v.field("localRotation", localRotation_);
    v.field("localScale", localScale_);
    if (v.mode() == FieldVisitor::Mode::Read) updateLocalPosition();
    // computePlacement invalidates only when x or y changes, so a rotation or scale that was just
    // read needs this call.
    invalidate();
}

void RectTransform::syncFromLocalPosition() const {
    Vector2 now{localPosition_.x, localPosition_.y};
    // Equal values mean nothing moved the object since the last placement, so the anchored
    // position still holds.
    if (now == placedLocal_) return;
    // Measured from the anchors in the current parent, so a move to another parent keeps the place too.
    Vector2 ps{float(Screen::width), float(Screen::height)}, pp{0, 0};
    if (GameObject* p = gameObject().parent())
        if (auto* prt = dynamic_cast<RectTransform*>(&p->transform())) {
            ps = prt->rect().size();
            pp = prt->pivot_;
        }
    // The inverse of computePlacement, which adds the anchored position to the same reference
    // point.
    anchoredPosition_ = now - anchorReference(ps, pp);
    placedLocal_ = now;
}

// Starts at the parent's lower-left corner, -pp * ps, and goes to the point between the anchors at
// this pivot's fraction. With a parent 400 wide and pivot 0.5, anchors 0 to 1 and an own pivot of
// 0.25, x is -200 + 400 * 0.25 = -100.
Vector2 RectTransform::anchorReference(Vector2 ps, Vector2 pp) const {
    return {-pp.x * ps.x + ps.x * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
            -pp.y * ps.y + ps.y * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
}

void RectTransform::setAnchorMin(Vector2 a) {
    // Has to run before the anchor changes: a pending move is measured from the reference point,
    // which depends on the anchors and the pivot.
    syncFromLocalPosition();
    anchorMin_ = a;
    updateLocalPosition();
}
void RectTransform::setAnchorMax(Vector2 a) {
    syncFromLocalPosition();
    anchorMax_ = a;
    updateLocalPosition();
}
void RectTransform::setPivot(Vector2 p) {
    syncFromLocalPosition();
    pivot_ = p;
    updateLocalPosition();
}
void RectTransform::setAnchoredPosition(Vector2 p) {
    // No sync here, since the new value replaces any pending direct move.
    anchoredPosition_ = p;
    updateLocalPosition();
}
void RectTransform::setSizeDelta(Vector2 s) {
    // The size does not shift the reference point, but updateLocalPosition would overwrite a
    // pending direct move.
    syncFromLocalPosition();
    sizeDelta_ = s;
    updateLocalPosition();
}

Vector2 RectTransform::offsetMin() const {
    syncFromLocalPosition();
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
    syncFromLocalPosition();
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
// Moves the lower-left corner and leaves the upper-right one in place. With pivot 0.5, width 100
// and position 0, going from -50 to -30 gives d = 20, width 80 and position 10, so the right edge
// stays at 10 + 40 = 50. The call to offsetMin also takes in a pending move.
void RectTransform::setOffsetMin(Vector2 o) {
    Vector2 d = o - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    anchoredPosition_ += Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
    updateLocalPosition();
}
void RectTransform::setOffsetMax(Vector2 o) {
    Vector2 d = o - offsetMax();
    sizeDelta_ += d;
    anchoredPosition_ += Vector2{d.x * pivot_.x, d.y * pivot_.y};
    updateLocalPosition();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // Solves the size formula of rect() for the size delta: in a parent 400 wide with anchors 0 to
    // 1, a size of 300 needs a delta of -100.
    syncFromLocalPosition();
    Vector2 p = parentSize();
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - p.x * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - p.y * (anchorMax_.y - anchorMin_.y);
    updateLocalPosition();
}

Vector2 RectTransform::parentSize() const {
    if (GameObject* p = gameObject().parent())
        if (auto* prt = dynamic_cast<RectTransform*>(&p->transform())) return prt->rect().size();
    return {float(Screen::width), float(Screen::height)};
}

// Worked out from the live parent chain through parentSize, so it goes up through the parent
// rectangles on each call. cachedSize_ is cheaper but only as fresh as the last computePlacement.
Rect RectTransform::rect() const {
    Vector2 p = parentSize();
    Vector2 size{p.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                 p.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::GetLocalCorners(Vector3 (&c)[4]) const {
    Rect r = rect();
    c[0] = {r.xMin(), r.yMin(), 0};
    c[1] = {r.xMin(), r.yMax(), 0};
    c[2] = {r.xMax(), r.yMax(), 0};
    c[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 (&c)[4]) const {
    GetLocalCorners(c);
    Matrix4x4 m = localToWorldMatrix();
    for (auto& p : c) p = m.MultiplyPoint3x4(p);
}

void RectTransform::computePlacement(Vector2 ps, Vector2 pp) {
    cachedSize_ = {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                   ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    Vector2 ref = anchorReference(ps, pp);
    Vector2 placed{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y};
    // Invalidates only on a real change, so placing an unmoved rectangle again costs little. The z
    // coordinate is left alone.
    if (placed.x != localPosition_.x || placed.y != localPosition_.y) {
        localPosition_.x = placed.x;
        localPosition_.y = placed.y;
        invalidate();
    }
    // Without this the next sync would take the layout's own placement for a move from outside.
    placedLocal_ = placed;
}

void RectTransform::updateLocalPosition() {
    // Without a parent rectangle the screen is the parent, with its origin at the bottom left.
    if (GameObject* p = gameObject().parent())
        if (auto* prt = dynamic_cast<RectTransform*>(&p->transform()))
            return computePlacement(prt->rect().size(), prt->pivot_);
    computePlacement({float(Screen::width), float(Screen::height)}, {0, 0});
}

void RectTransform::place(Vector2 ps, Vector2 pp) {
    syncFromLocalPosition();
    computePlacement(ps, pp);
}

// Overwrites the whole placement, so a direct move of a root canvas is dropped. For a 1080 x 1920
// screen, scale 2 and bottom 120, the size is 540 x 900 units and the centre lies at pixel (540,
// 1020).
void RectTransform::driveAsRootCanvas(float w, float h, float s, float bottom) {
    // The scale is a divisor below, so zero or a negative value becomes 1.
    if (s <= 0) s = 1;
    bottom = std::clamp(bottom, 0.0f, h);
    anchorMin_ = anchorMax_ = {0, 0};
    pivot_ = {0.5f, 0.5f};
    sizeDelta_ = {w / s, (h - bottom) / s};
    anchoredPosition_ = {w * 0.5f, bottom + (h - bottom) * 0.5f};
    Vector3 scale{s, s, s};
    Quaternion identity = Quaternion::identity();
    // computePlacement compares only x and y, so changes of z, scale and rotation are noted here
    // before they are overwritten.
    bool changed = localPosition_.z != 0 || !(localScale_ == scale) || !(localRotation_ == identity);
    localRotation_ = identity;
    localScale_ = scale;
    localPosition_.z = 0;
    computePlacement({w, h}, {0, 0});
    if (changed) invalidate();
}

// ---- screen points ----

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 sp,
                                                              const Camera* cam, Vector3& world) {
    // Without a camera the ray runs straight along z from far in front, so on an unrotated
    // rectangle the hit keeps the screen point's x and y.
    Vector3 origin{sp.x, sp.y, -1e4f}, dir{0, 0, 1};
    if (cam) {
        Ray r = cam->ScreenPointToRay({sp.x, sp.y, 0});
        origin = r.origin;
        dir = r.direction;
    }
    Vector3 n = rect.rotation() * Vector3::back();
    float denom = Vector3::Dot(dir, n);
    // A ray almost parallel to the plane has no usable hit, and the division below would blow up.
    if (std::fabs(denom) < 1e-6f) return false;
    float t = Vector3::Dot(rect.position() - origin, n) / denom;
    // The plane lies behind the ray's start, which counts as a miss.
    if (t < 0) return false;
    world = origin + dir * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 sp,
                                                              const Camera* cam, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, sp, cam, world)) return false;
    Vector3 l = rect.InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 sp,
                                                        const Camera* cam) {
    Vector2 local;
    // The local point and rect() both have the pivot as origin, so they compare directly; the
    // edges count as inside.
    return ScreenPointToLocalPointInRectangle(rect, sp, cam, local) && rect.rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// ---- UI components of the object ----

RectTransform::RectTransform() : cache_(std::make_unique<ui::NodeCache>()) {}
// Defined here because the header only declares NodeCache, and unique_ptr needs the full type to
// delete it.
RectTransform::~RectTransform() = default;

// Compares instance ids in order, so adding, removing, replacing or reordering components causes a
// rebuild. The returned reference is to the cache itself, and a later rebuild changes its
// contents.
const ui::NodeCache& RectTransform::uiComponents() const {
    ui::NodeCache& c = *cache_;
    const auto& comps = gameObject().components();
    bool same = c.ids.size() == comps.size();
    for (size_t i = 0; same && i < comps.size(); ++i) same = c.ids[i] == comps[i]->instanceId();
    if (same) return c;
    c = ui::NodeCache{};
    // The first component of each kind takes the slot and later ones are passed over, except
    // shadows, which are all kept in component order.
    for (auto& comp : comps) {
        Component* p = comp.get();
        c.ids.push_back(p->instanceId());
        if (auto* x = dynamic_cast<Canvas*>(p); x && !c.canvas)
            c.canvas = x;
        else if (auto* x = dynamic_cast<CanvasGroup*>(p); x && !c.group)
            c.group = x;
        else if (auto* x = dynamic_cast<Graphic*>(p); x && !c.graphic)
            c.graphic = x;
        else if (auto* x = dynamic_cast<Selectable*>(p); x && !c.selectable) {
            c.selectable = x;
            // Describes the chosen Selectable only: null when that one is not an InputField.
            c.inputField = dynamic_cast<InputField*>(x);
        } else if (auto* x = dynamic_cast<Mask*>(p); x && !c.mask)
            c.mask = x;
        else if (auto* x = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(p); x && !c.layout)
            c.layout = x;
        else if (auto* x = dynamic_cast<ContentSizeFitter*>(p); x && !c.fitter)
            c.fitter = x;
        else if (auto* x = dynamic_cast<ScrollRect*>(p); x && !c.scroll)
            c.scroll = x;
        else if (auto* x = dynamic_cast<Shadow*>(p))
            c.shadows.push_back(x);
    }
    return c;
}

}  // namespace engine
