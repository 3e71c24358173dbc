#pragma once
// The reward line of the results popup: scales in shortly after the popup opens.
#include "platform/core/Component.h"

namespace engine {
class Animator;
}
class animatedNumber;

class rewardArea : public engine::Component {
    ENGINE_COMPONENT(rewardArea)
  public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<animatedNumber> goldText;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;

    engine::Sequence animWithDelay();
};
