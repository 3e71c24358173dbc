#pragma once
// The sky behind the scene and the weather drawn over it. The ambience writes these values as the day
// and the weather change; the renderer reads them every frame. Without a SkyRenderer the camera's
// background colour fills the view.
#include "platform/core/Component.h"

namespace engine {

class SkyRenderer : public Component {
    ENGINE_COMPONENT(SkyRenderer)
  public:
    Color topColor{0.33f, 0.62f, 0.95f, 1};
    Color horizonColor{0.78f, 0.9f, 1.0f, 1};
    Color groundColor{0.55f, 0.6f, 0.5f, 1};  // below the horizon, and the light bounced from below
    Vector3 sunDirection{0.3f, 0.6f, 0.75f};  // toward the sun
    Color sunColor{1, 0.95f, 0.8f, 1};        // alpha 0 hides the disc
    Vector3 moonDirection{-0.4f, 0.5f, 0.8f};
    Color moonColor{0.9f, 0.92f, 1, 0};
    float cloudCover = 0.3f;  // 0 clear .. 1 overcast
    Color cloudColor{1, 1, 1, 1};
    float rain = 0;  // 0..1
    float snow = 0;  // 0..1
    float fog = 0;   // 0..1
    Color fogColor{0.8f, 0.85f, 0.9f, 1};
    // Fog thickens from fogStart to fogEnd (scene units from the camera), so the board stays readable
    // while the distance fades.
    float fogStart = 50;
    float fogEnd = 160;
    float ambientIntensity = 1;  // how much the sky colours light the scene

    void fields(FieldVisitor& v) override {
        v.field("topColor", topColor);
        v.field("horizonColor", horizonColor);
        v.field("groundColor", groundColor);
        v.field("sunDirection", sunDirection);
        v.field("sunColor", sunColor);
        v.field("moonDirection", moonDirection);
        v.field("moonColor", moonColor);
        v.field("cloudCover", cloudCover);
        v.field("cloudColor", cloudColor);
        v.field("rain", rain);
        v.field("snow", snow);
        v.field("fog", fog);
        v.field("fogColor", fogColor);
        v.field("fogStart", fogStart);
        v.field("fogEnd", fogEnd);
        v.field("ambientIntensity", ambientIntensity);
    }
};

}  // namespace engine
