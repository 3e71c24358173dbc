/*
 * Ties the game timer to this object's active state: enabling it pauses the timer and disabling it
 * resumes it, so continuePressed only has to deactivate the object to set the countdown going
 * again.
 */
#include "shell/pauseManager.h"

#include "platform/core/Config.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/analytics/Analytics.h"
#include "platform/sdk/device/Device.h"
#include "platform/ui/Animator.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"

void pauseManager::fields(engine::FieldVisitor& v) {
    v.field("shineRateEffect", shineRateEffect);
    v.method("continuePressed", [this] { continuePressed(); });
    v.method("tryVostrel", [this] { tryVostrel(); });
}

void pauseManager::OnEnable() {
    // Needs a live gameManager, as does OnDisable.
    gameManager::Instance()->pauseTimer();
    if (savedProgress::isRatePressed()) shineRateEffect->gameObject().SetActive(false);
}

void pauseManager::OnDisable() {
    gameManager::Instance()->resumeTimer();
}

void pauseManager::continuePressed() {
    gameObject().SetActive(false);
}

void pauseManager::tryVostrel() {
    engine::Device::openURL(vostrelStoreLink());
    // The active level is part of the event name: on level 12 it reads tryVostrelPressed:12.
    engine::ProgressionAnalytics::NewDesignEvent("tryVostrelPressed:" +
                                                 std::to_string(savedProgress::getActiveLevel()));
}

std::string pauseManager::vostrelStoreLink() {
    return engine::Config::getString("storeLink");
}
