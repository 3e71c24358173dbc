/*
 * Measures a layout group's children and places them in a row or column. preferredSize() adds up
 * the children along the stacking axis and takes the largest across it; arrange() uses that total
 * to align the stack, then writes each child's rectangle directly. Both get child sizes through
 * fittedSize(), which may ask a nested group for its own preferred size, so measuring descends
 * through nested groups.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Mask.h"
#include "platform/ui/NodeCache.h"

namespace engine {

namespace ui {
// The size an object takes once its ContentSizeFitter (if any) has sized it.
Vector2 fittedSize(const RectTransform& rt, Vector2 current) {
    // A layout group on the object takes precedence over its text as the source of the size. Only
    // axes set to PreferredSize change; the other keeps `current`.
    const NodeCache& nc = rt.uiComponents();
    if (!nc.fitter || !nc.fitter->enabled()) return current;
    Vector2 want = current;
    if (nc.layout && nc.layout->enabled()) {
        want = nc.layout->preferredSize();
    } else if (auto* text = dynamic_cast<Text*>(nc.graphic)) {
        want = {text->preferredWidth(), text->preferredHeight()};
    } else {
        return current;
    }
    if (nc.fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize) current.x = want.x;
    if (nc.fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize) current.y = want.y;
    return current;
}
}  // namespace ui

namespace {
// A child's size now, in a parent of the given size.
Vector2 currentSize(const RectTransform& rt, Vector2 parent) {
    // The anchors' share of the parent plus sizeDelta: anchors 0 to 1 in a parent 400 wide with a
    // delta of -20 give 380.
    Vector2 a = rt.anchorMin(), b = rt.anchorMax(), d = rt.sizeDelta();
    return {parent.x * (b.x - a.x) + d.x, parent.y * (b.y - a.y) + d.y};
}

// Measuring and placing must visit the same children, or the stack's length would not match what
// is placed.
template <class F>
void forEachLaidOutChild(const GameObject& o, F&& fn) {
    for (auto& ch : o.children()) {
        if (!ch->activeSelf() || ch->destroyPending()) continue;
        if (auto* rt = dynamic_cast<RectTransform*>(&ch->transform())) fn(*rt);
    }
}
}  // namespace

Vector2 HorizontalOrVerticalLayoutGroup::preferredSize() const {
    float along = 0, across = 0;
    int n = 0;
    bool v = vertical();
    // Children with stretched anchors are measured against the group's cached size, or against
    // zero without a RectTransform.
    Vector2 own = dynamic_cast<RectTransform*>(&transform())
                      ? static_cast<RectTransform&>(transform()).cachedSize()
                      : Vector2{};
    forEachLaidOutChild(gameObject(), [&](RectTransform& rt) {
        Vector2 s = ui::fittedSize(rt, currentSize(rt, own));
        along += v ? s.y : s.x;
        across = std::max(across, v ? s.x : s.y);
        ++n;
    });
    // Spacing goes between children only: three have two gaps.
    if (n > 1) along += spacing * float(n - 1);
    if (v) return {across + padding.left + padding.right, along + padding.top + padding.bottom};
    return {along + padding.left + padding.right, across + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::arrange(Vector2 size) const {
    bool v = vertical();
    Vector2 pref = preferredSize();
    // Alignments are numbered row by row, three to a row: 5 is column 2, row 1, the middle right.
    int col = int(childAlignment) % 3, row = int(childAlignment) / 3;
    float innerW = size.x - padding.left - padding.right;
    float innerH = size.y - padding.top - padding.bottom;
    // Where the stack starts along its axis, from the alignment of the whole stack in the spare room.
    float spare = v ? size.y - pref.y : size.x - pref.x;
    float k = v ? (row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f) : (col == 0 ? 0.0f : col == 1 ? 0.5f : 1.0f);
    // A column 300 high with 200 of content, aligned to the middle, starts 50 down. When the
    // content is too long this is negative, and a centred stack overflows on both sides.
    float cursor = spare * k;
    forEachLaidOutChild(gameObject(), [&](RectTransform& rt) {
        Vector2 s = ui::fittedSize(rt, currentSize(rt, size));
        // Only the size across the stack is overridden; the size along it stays the child's own.
        if (v && childControlWidth) s.x = innerW;
        if (!v && childControlHeight) s.y = innerH;
        float x, y;  // top-left corner of the child, from the group's top left, y downwards
        if (v) {
            x = padding.left + (innerW - s.x) * (col == 0 ? 0.0f : col == 1 ? 0.5f : 1.0f);
            y = padding.top + cursor;
            cursor += s.y + spacing;
        } else {
            x = padding.left + cursor;
            y = padding.top + (innerH - s.y) * (row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f);
            cursor += s.x + spacing;
        }
        // Both anchors go to the parent's top left corner, so sizeDelta becomes the size itself
        // and positions count from that corner with y up. A 100 by 40 child at x = 10, y = 20 with
        // a centred pivot gets the position (60, -40).
        rt.anchorMin_ = rt.anchorMax_ = {0, 1};
        rt.sizeDelta_ = s;
        rt.anchoredPosition_ = {x + s.x * rt.pivot_.x, -(y + s.y * (1 - rt.pivot_.y))};
        rt.placedLocal_ = {rt.localPosition_.x, rt.localPosition_.y};  // the group owns the position
        rt.cachedSize_ = s;
    });
}

}  // namespace engine
