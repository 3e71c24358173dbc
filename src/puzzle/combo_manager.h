#pragma once
// Counts chains of rows released in quick succession: a row less than 5.3 seconds after the row
// before it continues the chain.
#include <vector>

#include "platform/core/Component.h"
#include "puzzle/customStack.h"

class combo_manager : public engine::Component {
    ENGINE_COMPONENT(combo_manager)
  public:
    static combo_manager* Instance() { return m_instance.get(); }

    customStack<float> correctTimes;
    std::vector<float> nullTaps;

    void fields(engine::FieldVisitor& v) override;

    void Start() override { resetCombo(); }

    void resetCombo();
    // The number of earlier rows in the current chain.
    int correctTapped();
    void wrongTapped();
    void gameFinished() { StopAllCoroutines(); }
    engine::Sequence animateGiveHintEffect(float delayAmount);

  private:
    static inline engine::Ref<combo_manager> m_instance;
};
