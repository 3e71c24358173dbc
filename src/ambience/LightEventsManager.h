#pragma once
#include <memory>

#include "ambience/CustomPostProcessEffect.h"
#include "platform/core/Event.h"

// Turns the sky clock and the weather's darkness into the night flag, and switches the night bloom.
class LightEventsManager {
  public:
    using NightActive = engine::Event<bool>;

    explicit LightEventsManager(bool isNightActive);

    NightActive OnNightActive;
    bool isNightActive = false;
    float activeDarknessWeight = 0;
    std::unique_ptr<CustomPostProcessEffect> NightBloomEffect;

    void CalculateWeight(float hour, int minutes, float weatherDarknessWeight);
    void OnNight();
    void OnDay();

    // The daylight of a time of day, 0 at night to 1, in single precision.
    static float Daylight(float hour, int minutes);
};
