/*
 * Switches a light by the ambience's darkness event while enabled, starting from off until the
 * event is next raised.
 */
#include "ambience/LightManager.h"

#include "ambience/AmbienceManager.h"

void LightManager::OnEnable() {
    if (DarknessLight) DarknessLight->setEnabled(false);
    handler_ = engine::Subscription(AmbienceManager::OnDarknessChanged,
                                    [this](bool night) { OnNightActive(night); });
}

void LightManager::OnDisable() {
    handler_.reset();
}

void LightManager::OnNightActive(bool isNight) {
    if (DarknessLight) DarknessLight->setEnabled(isNight);
}
