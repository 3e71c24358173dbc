#pragma once
// The pause popup: the countdown stays paused while it is shown; it offers Continue and a link to the
// maker's other game, and drops its rate shine once the player has rated.
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Animator;
}

class pauseManager : public engine::Component {
    ENGINE_COMPONENT(pauseManager)
  public:
    engine::Ref<engine::Animator> shineRateEffect;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    void continuePressed();
    void tryVostrel();

    // The store page of the other game: the setting "storeLink".
    static std::string vostrelStoreLink();
};
