#pragma once
// A sprite or a solid colour filling the rectangle. Sliced images keep the sprite's border (in sprite
// pixels, drawn at border / pixelsPerUnitMultiplier canvas units) unstretched: rounded panels and buttons.
// Filled images draw only fillAmount of the rectangle, horizontally or vertically. Scene files write the
// kind as "imageType" ("Simple", "Sliced", "Filled").
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace engine {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    void fields(FieldVisitor& v) {
        v.field("left", left);
        v.field("bottom", bottom);
        v.field("right", right);
        v.field("top", top);
    }
};

class Image : public Graphic {
    ENGINE_COMPONENT(Image)
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    Sprite sprite;  // none: a solid colour
    Type type = Type::Simple;
    SpriteBorder border;
    float pixelsPerUnitMultiplier = 1;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;  // 0: from the left / bottom, 1: from the right / top
    void fields(FieldVisitor& v) override;

    void draw(ui::DrawContext& ctx, Color tint) override;
    // The sprite's size in pixels, for a rectangle that should match it.
    void SetNativeSize();
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::Image::Type, {engine::Image::Type::Simple, "Simple"},
                  {engine::Image::Type::Sliced, "Sliced"}, {engine::Image::Type::Filled, "Filled"})
ENGINE_ENUM_NAMES(engine::Image::FillMethod, {engine::Image::FillMethod::Horizontal, "Horizontal"},
                  {engine::Image::FillMethod::Vertical, "Vertical"})
