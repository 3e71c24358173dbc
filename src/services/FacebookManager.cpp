/*
 * Activates the app through the social SDK, at once if the SDK is already up or else from the init
 * callback, and maps the SDK's hide callback to the time scale.
 */
#include "services/FacebookManager.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/social/SocialSdk.h"

using engine::SocialSdk;

void FacebookManager::Awake() {
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
        return;
    }
    // The callback may come after this component is gone, so it holds a Ref and tests it.
    engine::Ref<FacebookManager> self(this);
    SocialSdk::Init(
        [self] {
            if (self) self->InitCallback();
        },
        [](bool isGameShown) { OnHideGame(isGameShown); });
}

void FacebookManager::InitCallback() {
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        engine::Log::info("Failed to Initialize the Facebook SDK");
}

void FacebookManager::OnHideGame(bool isGameShown) {
    // Showing the game again sets the scale to 1, whatever it was before.
    engine::Time::timeScale = isGameShown ? 1.0f : 0.0f;
}
