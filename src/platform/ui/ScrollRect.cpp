/*
 * Scrolls by changing only the content's anchored y, held between 0 and the height by which the
 * content exceeds the view.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace engine {

RectTransform* ScrollRect::viewRect() const {
    if (viewport) return viewport.get();
    return dynamic_cast<RectTransform*>(&transform());
}

float ScrollRect::scrollRange() const {
    RectTransform* view = viewRect();
    if (!content || !view) return 0;
    // Uses the sizes from the last placement; content shorter than the view gives 0.
    return std::max(0.0f, content->cachedSize().y - view->cachedSize().y);
}

float ScrollRect::verticalNormalizedPosition() const {
    float range = scrollRange();
    // Content that fits counts as being at the top, which also avoids dividing by zero.
    if (!content || range <= 0) return 1;
    return 1 - std::clamp(content->anchoredPosition().y / range, 0.0f, 1.0f);
}

void ScrollRect::setVerticalNormalizedPosition(float p) {
    if (!content) return;
    Vector2 ap = content->anchoredPosition();
    // With a range of 600, p = 0.25 gives y = 450.
    ap.y = (1 - std::clamp(p, 0.0f, 1.0f)) * scrollRange();
    content->setAnchoredPosition(ap);
}

void ScrollRect::dragBy(Vector2 screenDelta) {
    if (!content || !vertical) return;
    float scale = content->lossyScale().y;
    if (scale == 0) return;
    Vector2 ap = content->anchoredPosition();
    // Dividing by the scale turns screen pixels into canvas units.
    ap.y = std::clamp(ap.y + screenDelta.y / scale, 0.0f, scrollRange());
    content->setAnchoredPosition(ap);
}

void ScrollRect::clampContent() {
    if (!content) return;
    Vector2 ap = content->anchoredPosition();
    float y = std::clamp(ap.y, 0.0f, scrollRange());
    if (y != ap.y) content->setAnchoredPosition({ap.x, y});
}

}  // namespace engine
