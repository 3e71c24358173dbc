/*
 * Shows the indicator by switching on two objects and starts a coroutine that hides it after the
 * given time.
 */
#include "shell/LoadingHUD.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void LoadingHUD::fields(engine::FieldVisitor& v) {
    v.field("VerStack", VerStack);
    v.field("statusText", statusText);
    v.field("bg", bg);
    v.method("HideHUD", [this] { HideHUD(); });
}

void LoadingHUD::Awake() {
    _instance = this;
    HideHUD();
}

void LoadingHUD::ShowHUD(float autoCloseTime) {
    VerStack->SetActive(true);
    bg->SetActive(true);
    StartCoroutine(AutoClose(autoCloseTime));
}

void LoadingHUD::HideHUD() {
    VerStack->SetActive(false);
    bg->SetActive(false);
    // Resets the text on hiding, so that one showing's status does not carry over to the next.
    // ShowHUD leaves the text alone, so a status set just before it is kept.
    statusText->text = "Processing...";
}

void LoadingHUD::UpdateStatusText(const std::string& text) {
    statusText->text = text;
}

engine::Sequence LoadingHUD::AutoClose(float time) {
    co_await engine::WaitForSeconds(time);
    HideHUD();
}
