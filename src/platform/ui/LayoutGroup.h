#pragma once
// Layout groups place their active children in a column (VerticalLayoutGroup) or a row
// (HorizontalLayoutGroup), in child order, inside the padding and with spacing between them. Children
// keep their own size along the stacking axis; with childControlWidth (vertical) or childControlHeight
// (horizontal) they also take the group's inner size across it. A ContentSizeFitter on the same object
// sizes the group to fit its children (the content of a scroll list).
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    void fields(FieldVisitor& v) {
        v.field("left", left);
        v.field("right", right);
        v.field("top", top);
        v.field("bottom", bottom);
    }
};

class HorizontalOrVerticalLayoutGroup : public Component {
  public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    void fields(FieldVisitor& v) override {
        v.field("padding", padding);
        v.field("spacing", spacing);
        v.field("childAlignment", childAlignment);
        v.field("childControlWidth", childControlWidth);
        v.field("childControlHeight", childControlHeight);
    }

    virtual bool vertical() const = 0;
    // Size the children need along both axes, padding included.
    Vector2 preferredSize() const;
    // Places the children inside a rectangle of the given size; called by the layout pass.
    void arrange(Vector2 size) const;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)
  public:
    bool vertical() const override { return true; }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)
  public:
    bool vertical() const override { return false; }
};

class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter)
  public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;
    void fields(FieldVisitor& v) override {
        v.field("horizontalFit", horizontalFit);
        v.field("verticalFit", verticalFit);
    }
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ContentSizeFitter::FitMode,
                  {engine::ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
                  {engine::ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"})
