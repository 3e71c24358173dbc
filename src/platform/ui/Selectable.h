#pragma once
// Base of the controls that take taps (Button, InputField): interactable switch and the tints of the
// target graphic while normal, pressed and disabled. A control is interactable when its own switch and
// every CanvasGroup above it allow it.
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // unset: the first Graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Listed by subclasses in their fields().
    void selectableFields(FieldVisitor& v) {
        v.field("interactable", interactable);
        v.field("targetGraphic", targetGraphic);
        v.field("normalColor", normalColor);
        v.field("pressedColor", pressedColor);
        v.field("disabledColor", disabledColor);
    }

    bool IsInteractable() const;
    Graphic* graphic() const;
    // The tint for the target graphic now.
    Color currentTint() const;

    // Called by the UI system.
    virtual void onPointerDown() {}
    virtual void onPointerClick() {}
    void setPressedLook(bool pressed) { pressedLook_ = pressed; }

  private:
    bool pressedLook_ = false;
};

}  // namespace engine
