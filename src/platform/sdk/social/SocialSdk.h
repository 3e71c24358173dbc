#pragma once
// Stand-in for the social-network SDK: initialisation with a completion callback and a callback told
// whether the game is shown, an initialised flag and the app activation. Initialisation completes on a
// later frame; it fails when the setting "socialAppId" is empty. The desktop front end reports the
// window hidden or minimised, and shown again, through SocialSdk::SetGameShown.
#include <functional>

namespace engine {

class SocialSdk {
  public:
    using InitDelegate = std::function<void()>;
    using HideGameDelegate = std::function<void(bool isGameShown)>;

    static bool IsInitialized();
    static void Init(InitDelegate onInitComplete, HideGameDelegate onHideGame);
    static void ActivateApp();
    // Called by the window code on the main thread; hands a change to the shown-or-hidden callback.
    static void SetGameShown(bool shown);

    static int activations();
    // Forgets everything, as a new run of the app does (every new scene does it).
    static void reset();
};

}  // namespace engine
