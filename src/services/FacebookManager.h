#pragma once
// Starts the social-network SDK when the scene loads and activates the app; while the SDK reports the
// game hidden, the game's time scale is 0.
#include "platform/core/Component.h"

class FacebookManager : public engine::Component {
    ENGINE_COMPONENT(FacebookManager)
  public:
    void Awake() override;

    void InitCallback();
    static void OnHideGame(bool isGameShown);
};
