#pragma once
// A scene light, on while the component is enabled and its object active. Directional lights shine
// along the object's forward (+Z); point lights fade out to `range`; spot lights shine forward in a cone
// of `spotAngle` degrees. A scene without any Light (on or off) gets a soft default sun. The kind is
// authored as "lightType", since "type" names the component in scene files.
#include "platform/core/Component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
    ENGINE_COMPONENT(Light)
  public:
    LightType type = LightType::Directional;
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;

    void fields(FieldVisitor& v) override {
        v.field("lightType", type);
        v.field("color", color);
        v.field("intensity", intensity);
        v.field("range", range);
        v.field("spotAngle", spotAngle);
    }
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::LightType, {engine::LightType::Directional, "Directional"},
                  {engine::LightType::Point, "Point"}, {engine::LightType::Spot, "Spot"})
