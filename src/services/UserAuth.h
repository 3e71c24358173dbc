#pragma once
// Brings up the online game services on the first frame: initialises them, starts their analytics
// collection and signs the player in anonymously; every successful sign-in starts the remote-settings
// fetch. A failure ends the start-up sequence with a logged error and the game runs on with defaults.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class UserAuth : public engine::Component {
    ENGINE_COMPONENT(UserAuth)
  public:
    using ServicesInitialized = engine::Event<>;
    using ServicesLogin = engine::Event<>;
    using UserLogin = engine::Event<>;

    static inline ServicesInitialized OnServicesInitialized;
    bool isServicesInitialized = false;
    static inline engine::Ref<UserAuth> Instance;
    // 0.5 seconds of unscaled time after a fresh anonymous sign-in.
    static inline ServicesLogin OnServicesLogin;
    // After every successful sign-in, once the remote-settings fetch has started.
    static inline UserLogin OnUserLogin;

    void fields(engine::FieldVisitor& v) override { v.field("isServicesInitialized", isServicesInitialized); }

    void Awake() override;
    void Start() override;

    engine::Sequence Login();
    engine::Sequence LoginWithoutGameCenter();
    static bool IsSignedIn();
    void UserLoginSuccess();
    void LogPlayerID();

  private:
    engine::Sequence StartAsync();
};
