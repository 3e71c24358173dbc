/*
 * Imitates a social SDK with one shared State that Init, the visibility callback and the
 * activation counter work on. Init reads the app id at once but publishes the outcome from a
 * delayed call. Until that has succeeded, activations are not counted and visibility changes are
 * recorded without being passed on.
 */
#include "platform/sdk/social/SocialSdk.h"

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {

namespace {

struct State {
    bool initialized = false;
    bool initStarted = false;
    bool shown = true;
    int activations = 0;
    SocialSdk::HideGameDelegate onHide;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

bool SocialSdk::IsInitialized() {
    return state().initialized;
}

void SocialSdk::Init(InitDelegate onInitComplete, HideGameDelegate onHideGame) {
    State& s = state();
    // A second Init is dropped together with its callbacks, even after a failure, until reset
    // clears the state.
    if (s.initStarted) return;
    s.initStarted = true;
    bool ok = !Config::getString("socialAppId").empty();
    Scene::current().scheduler().delayedCall(
        0, true, [ok, onInitComplete = std::move(onInitComplete), onHideGame = std::move(onHideGame)] {
            State& s = state();
            s.initialized = ok;
            if (ok)
                s.onHide = onHideGame;
            else
                Log::info("social SDK: no app id in the setting socialAppId");
            // This runs after a failure too, so the caller has to ask IsInitialized for the
            // outcome.
            if (onInitComplete) onInitComplete();
        });
}

void SocialSdk::ActivateApp() {
    if (!state().initialized) return;
    ++state().activations;
}

void SocialSdk::SetGameShown(bool shown) {
    State& s = state();
    if (s.shown == shown) return;
    s.shown = shown;
    if (s.onHide) s.onHide(shown);
}

int SocialSdk::activations() {
    return state().activations;
}

void SocialSdk::reset() {
    state() = State{};
}

}  // namespace engine
