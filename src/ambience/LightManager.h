#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Light.h"

// The night light: on at night, off by day.
class LightManager : public engine::Component {
    ENGINE_COMPONENT(LightManager)
  public:
    engine::Ref<engine::Light> DarknessLight;

    void fields(engine::FieldVisitor& v) override { v.field("DarknessLight", DarknessLight); }
    void OnEnable() override;
    void OnDisable() override;
    void OnNightActive(bool isNight);

  private:
    // Removes itself also when the scene is freed without disable steps (a static event outlives it).
    engine::Subscription handler_;
};
