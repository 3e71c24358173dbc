#pragma once
// A one-line text field: a tap focuses it, typed text (engine::Input::typedText) is added up to
// characterLimit code points (0: no limit), backspace removes the last one. The edit ends when enter is
// pressed, a tap lands elsewhere or the field is switched off; onEndEdit then gets the text. The
// textComponent shows the text, the placeholder shows while it is empty.
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace engine {

class InputField : public Selectable {
    ENGINE_COMPONENT(InputField)
  public:
    std::string text;
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UIEvent<const std::string&> onEndEdit;  // scene bindings are called without the text
    void fields(FieldVisitor& v) override {
        selectableFields(v);
        v.field("text", text);
        v.field("characterLimit", characterLimit);
        v.field("textComponent", textComponent);
        v.field("placeholder", placeholder);
        v.field("onEndEdit", onEndEdit.persistentCalls);
    }

    void OnEnable() override;
    void OnDisable() override;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Applies this frame's typing from engine::Input; called by the UI system while focused.
    void processTyping();
    // Keeps the text and placeholder labels in step with `text`.
    void refreshLabels();

    void onPointerDown() override;
    // Called by the UI system when the focus moves to or away from this field; losing it ends the edit.
    void focusChanged(bool focused);

  private:
    void clampToLimit();
    bool focused_ = false;
};

}  // namespace engine
