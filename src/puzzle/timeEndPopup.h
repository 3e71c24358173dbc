#pragma once
// Sits on a time-out popup and offers the restart.
#include "platform/core/Component.h"

class timeEndPopup : public engine::Component {
    ENGINE_COMPONENT(timeEndPopup)
  public:
    void fields(engine::FieldVisitor& v) override {
        v.method("restartPressed", [this] { restartPressed(); });
    }

    void restartPressed();
};
