#pragma once
// A button: a tap that goes down and comes up on it (without turning into a scroll drag) clicks it.
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace engine {

class Button : public Selectable {
    ENGINE_COMPONENT(Button)
  public:
    UIEvent<> onClick;  // scene files: "onClick": [{"target": ..., "component": ..., "method": ...}]
    void fields(FieldVisitor& v) override {
        selectableFields(v);
        v.field("onClick", onClick.persistentCalls);
    }

    void onPointerClick() override;
    int clickCount() const { return clicks_; }

  private:
    int clicks_ = 0;
};

}  // namespace engine
