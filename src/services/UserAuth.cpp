/*
 * Runs one coroutine chain from Start: initialise the services, start data collection, then sign
 * in. A player who is already signed in skips the request, and both paths go through
 * UserLoginSuccess, which asks for the remote settings before it raises OnUserLogin.
 */
#include "services/UserAuth.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "platform/ui/Tween.h"
#include "services/RemoteConfig.h"

using namespace engine::gameservices;

void UserAuth::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        engine::Destroy(&gameObject());
    }
}

void UserAuth::Start() {
    // A duplicate is on its way out and must not sign in a second time.
    if (Instance.get() != this) return;
    StartCoroutine(StartAsync());
}

engine::Sequence UserAuth::StartAsync() {
    co_await Login();
}

engine::Sequence UserAuth::Login() {
    co_await GameServices::InitializeAsync();
    // Set before the raise, so that handlers already read true.
    isServicesInitialized = true;
    OnServicesInitialized.raise();
    AnalyticsService::StartDataCollection();
    engine::Log::info("Consent has been provided. The SDK is now collecting data!");
    co_await LoginWithoutGameCenter();
}

engine::Sequence UserAuth::LoginWithoutGameCenter() {
    // An existing session is reused, and OnServicesLogin is not raised on this path.
    if (IsSignedIn()) {
        UserLoginSuccess();
        LogPlayerID();
        co_return;
    }
    co_await AuthenticationService::Instance()->SignInAnonymouslyAsync();
    UserLoginSuccess();
    LogPlayerID();
    engine::Tween::DelayedCall(0.5f, [] { OnServicesLogin.raise(); });
}

bool UserAuth::IsSignedIn() {
    AuthenticationService* auth = AuthenticationService::Instance();
    // Counts as signed out while the service has no instance.
    return auth && auth->IsSignedIn();
}

void UserAuth::UserLoginSuccess() {
    engine::Log::info("User Login Success");
    // Relies on RemoteConfig::Awake having set Instance before the sign-in ends.
    RemoteConfig::Instance->OnLogin();
    OnUserLogin.raise();
}

void UserAuth::LogPlayerID() {
    engine::Log::info("Player ID: " + AuthenticationService::Instance()->PlayerId());
}
