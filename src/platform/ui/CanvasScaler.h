#pragma once
// Scales a root canvas with the screen: with ScaleWithScreenSize the canvas keeps the reference
// resolution's proportions, matching the width (0), the height (1) or a blend in between (log scale).
#include "platform/core/Component.h"

namespace engine {

class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler)
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // settable at run time; read every layout pass
    float scaleFactor = 1;         // for ConstantPixelSize
    void fields(FieldVisitor& v) override;

    // Screen pixels per canvas unit for a screen of the given size.
    float computeScaleFactor(float screenWidth, float screenHeight) const;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CanvasScaler::ScaleMode,
                  {engine::CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                  {engine::CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})
