#pragma once
// Base of everything the UI draws (Image, Text): a colour, whether it takes taps, and the geometry it
// adds to the frame's draw list. The topmost raycast-target graphic under a tap decides which control
// gets it; a graphic that is not a control still blocks what lies under it.
#include "platform/core/Component.h"
#include "platform/render/DrawList.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace ui {
struct DrawContext;
}

class Graphic : public Component {
  public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Listed by subclasses in their fields().
    void graphicFields(FieldVisitor& v) {
        v.field("color", color);
        v.field("raycastTarget", raycastTarget);
    }

    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }
    // Adds this graphic's quads; `tint` is the colour after groups and control tints.
    virtual void draw(ui::DrawContext& ctx, Color tint) = 0;

    // Set by the UI system from the control that targets this graphic, for the current pass.
    Color controlTint{1, 1, 1, 1};
    uint32_t controlTintPass = 0;
};

// Draws a copy of the graphic on the same object, offset and in one colour, under it (a drop shadow).
class Shadow : public Component {
    ENGINE_COMPONENT(Shadow)
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    void fields(FieldVisitor& v) override {
        v.field("effectColor", effectColor);
        v.field("effectDistance", effectDistance);
    }
};

// Four shadow copies around the graphic (an outline that keeps text readable on light backgrounds).
// Named apart from the renderer's Outline highlight of 3D objects.
class GraphicOutline : public Shadow {
    ENGINE_COMPONENT(GraphicOutline)
};

}  // namespace engine
