#include "ambience/LightManager.h"

#include "ambience/AmbienceManager.h"

ENGINE_REGISTER(LightManager)

void LightManager::OnEnable() {
    if (DarknessLight) DarknessLight->setEnabled(false);
    handler_ = AmbienceManager::OnDarknessChanged.add([this](bool night) { OnNightActive(night); });
}

void LightManager::OnDisable() { AmbienceManager::OnDarknessChanged.remove(handler_); }

void LightManager::OnNightActive(bool isNight) {
    if (DarknessLight) DarknessLight->setEnabled(isNight);
}
