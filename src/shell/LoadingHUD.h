/*
 * Declares a HUD reached through a static reference; callers show it with a closing time and may
 * change its status line or hide it sooner.
 */
#pragma once
// A loading indicator with a status line, hidden from the start until shown.
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class LoadingHUD : public engine::Component {
    ENGINE_COMPONENT(LoadingHUD)
  public:
    // Gives the instance whose Awake ran last.
    static LoadingHUD* Instance() { return _instance.get(); }

    engine::Ref<engine::GameObject> VerStack;
    engine::Ref<engine::Text> statusText;
    engine::Ref<engine::GameObject> bg;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;
    // Ends a pending AutoClose, so that no timer outlives the enabled state.
    void OnDisable() override { StopAllCoroutines(); }

    void ShowHUD(float autoCloseTime);
    void HideHUD();
    void UpdateStatusText(const std::string& text);
    engine::Sequence AutoClose(float time);

  private:
    static inline engine::Ref<LoadingHUD> _instance;
};
