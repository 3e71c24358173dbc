#pragma once
// Puts a fixed value on a counting label; a handler for a control in the scene.
#include "platform/core/Component.h"

class animatedNumber;

class NumberCounterUpdater : public engine::Component {
    ENGINE_COMPONENT(NumberCounterUpdater)
  public:
    engine::Ref<animatedNumber> numberText;

    void fields(engine::FieldVisitor& v) override;

    void SetValue();
};
