// Selectable, Button, InputField and the named calls of UI events.
#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

namespace engine {

bool PersistentCall::invoke() const {
    if (!target) {
        Log::error("UI event: the target of " + method + " is missing");
        return false;
    }
    // GameObject is not a component, so it would not be found in the loop below; SetActive is the
    // one method offered for it.
    if (component == "GameObject") {
        if (method == "SetActive") {
            target->SetActive(boolArgument);
            return true;
        }
        Log::error("UI event: a GameObject has no method " + method);
        return false;
    }
    // The first component that fits the type name and lists the method gets the call, and an empty
    // type name fits any component. Returning right after the call also means the list is not
    // walked further once the method may have changed it.
    for (auto& c : target->components()) {
        if (!component.empty() && component != c->typeName()) continue;
        if (!c->hasMethod(method)) continue;
        Component& comp = *c;
        Scene::guarded(comp, method.c_str(), [&] { comp.callMethod(method); });
        return true;
    }
    Log::error("UI event: " + target->path() + " has no " +
               (component.empty() ? std::string("component") : component) + " with a method " + method);
    return false;
}

// ---- Selectable ----

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
                return false;
    return true;
}

Graphic* Selectable::graphic() const {
    if (targetGraphic) return targetGraphic.get();
    return GetComponent<Graphic>();
}

Color Selectable::currentTint() const {
    // Being disabled takes priority over the pressed look.
    if (!IsInteractable()) return disabledColor;
    return pressedLook_ ? pressedColor : normalColor;
}

// ---- Button ----

void Button::onPointerClick() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Counted before the handlers run, so a handler that reads clickCount() sees this click
    // included.
    ++clicks_;
    onClick.Invoke();
}

// ---- InputField ----

void InputField::OnEnable() {
    refreshLabels();
}

void InputField::OnDisable() {
    if (focused_) DeactivateInputField();
}

void InputField::ActivateInputField() {
    // This only asks for the focus; focused_ and the labels change in focusChanged().
    if (!focused_ && Scene::hasCurrent()) ui::SetFocus(Scene::current(), this);
}

void InputField::DeactivateInputField() {
    if (focused_ && Scene::hasCurrent()) ui::SetFocus(Scene::current(), nullptr);
}

void InputField::onPointerDown() {
    ActivateInputField();
}

void InputField::focusChanged(bool focused) {
    // A repeated notice is ignored, so onEndEdit runs once for each loss of focus, after the
    // labels are up to date.
    if (focused == focused_) return;
    focused_ = focused;
    refreshLabels();
    if (!focused) onEndEdit.Invoke(text);
}

void InputField::clampToLimit() {
    if (characterLimit <= 0) return;
    size_t i = 0;
    int count = 0;
    // The limit counts code points, not bytes, and i stops only between whole characters. With
    // limit 2, a text of one 1-byte and two 2-byte characters is cut to 3 bytes.
    while (i < text.size() && count < characterLimit) {
        ui::decodeUtf8(text, i);
        ++count;
    }
    text.resize(i);
}

void InputField::processTyping() {
    for (int k = 0; k < Input::backspaces && !text.empty(); ++k) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so one backspace
        // removes a whole code point: for C3 A9 both bytes go.
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    const std::string& typed = Input::typedText;
    for (size_t i = 0; i < typed.size();) {
        uint32_t cp = ui::decodeUtf8(typed, i);
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD) continue;  // one line, printable text only
        ui::appendUtf8(text, cp);
    }
    // The limit is applied before submit is handled, because giving up the focus passes the text
    // to onEndEdit.
    clampToLimit();
    refreshLabels();
    if (Input::submit) DeactivateInputField();
}

// The caret is added to the label only, never to text. It shows in the first half of each second
// (at 3.2, not at 3.7), so it blinks only if this is called repeatedly.
void InputField::refreshLabels() {
    if (textComponent) {
        Text& label = *textComponent;
        label.supportRichText = false;  // what the player types is shown as typed
        std::string shown = text;
        // A caret blinking at the end while focused.
        if (focused_ && std::fmod(Time::unscaledTime, 1.0f) < 0.5f) shown += "|";
        if (label.text != shown) label.text = std::move(shown);
    }
    if (placeholder) {
        bool show = text.empty() && !focused_;
        if (placeholder->enabled() != show) placeholder->setEnabled(show);
    }
}

}  // namespace engine
