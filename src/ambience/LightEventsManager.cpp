/*
 * Adds missing daylight to weather darkness and treats a sum of 1 or more as night.
 * CalculateWeight keeps the flag between calls, so the event and the bloom switch only on a
 * change. OnNight and OnDay switch the bloom alone and leave the flag.
 */
#include "ambience/LightEventsManager.h"

#include <algorithm>

LightEventsManager::LightEventsManager(bool night)
    : isNightActive(night), NightBloomEffect(std::make_unique<CustomPostProcessEffect>("NightBloomVolume")) {
    if (night)
        NightBloomEffect->ActivateEffect();
    else
        NightBloomEffect->DeactivateEffect();
}

float LightEventsManager::Daylight(float hour, int minutes) {
    float t = hour + float(minutes) / 60.0f;
    if (t > 21.2f) return 0;
    // The ramp's width is 21.2 - 19.5 as single-precision floats give it.
    if (t > 19.5f) return 1.0f - std::min((t - 19.5f) / 1.7000008f, 1.0f);
    if (t < 5.0f) return 0;
    if (t < 9.0f) return std::clamp((t - 5.0f) * 0.25f, 0.0f, 1.0f);
    return 0.8f;
}

void LightEventsManager::CalculateWeight(float hour, int minutes, float w) {
    float a = Daylight(hour, minutes);
    // At noon 0.2 + 0.35 = 0.55 is day; at 22:00 1 + 0.35 = 1.35 is night.
    float d = (1.0f - a) + w;
    activeDarknessWeight = d;
    if (d >= 1.0f) {
        if (!isNightActive) {
            // Raised before the flag is set, so a handler reading isNightActive still sees the old
            // value.
            if (OnNightActive.handlerCount() > 0) OnNightActive.raise(true);
            NightBloomEffect->ActivateEffect();
        }
        isNightActive = true;
    } else {
        if (isNightActive) {
            if (OnNightActive.handlerCount() > 0) OnNightActive.raise(false);
            NightBloomEffect->DeactivateEffect();
        }
        isNightActive = false;
    }
}

void LightEventsManager::OnNight() {
    NightBloomEffect->ActivateEffect();
}
void LightEventsManager::OnDay() {
    NightBloomEffect->DeactivateEffect();
}
