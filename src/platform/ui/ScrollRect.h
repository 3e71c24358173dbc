#pragma once
// Vertical drag scrolling of a content rectangle inside a viewport (give the viewport a Mask). A press on
// anything inside that moves more than dragThreshold pixels turns into a drag: the pressed button is not
// clicked and the content follows the pointer, held between its top and bottom. The content is anchored
// to the top of the viewport: an anchored y of 0 shows its top, larger values scroll down.
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class ScrollRect : public Component {
    ENGINE_COMPONENT(ScrollRect)
  public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // unset: this object's rectangle
    bool vertical = true;
    float dragThreshold = 10;  // screen pixels
    void fields(FieldVisitor& v) override {
        v.field("content", content);
        v.field("viewport", viewport);
        v.field("vertical", vertical);
        v.field("dragThreshold", dragThreshold);
    }

    // 1 at the top, 0 at the bottom.
    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float p);
    // Called by the UI system while dragging: a move of the pointer in screen pixels.
    void dragBy(Vector2 screenDelta);
    // Holds the content between its top and bottom; called by the layout pass.
    void clampContent();

  private:
    RectTransform* viewRect() const;
    float scrollRange() const;  // how far the content can move, in canvas units
};

}  // namespace engine
