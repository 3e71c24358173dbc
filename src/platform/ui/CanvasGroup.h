#pragma once
// Alpha, interactability and tap blocking for a whole UI subtree; nested groups multiply their alphas,
// and any group that turns interactable or blocksRaycasts off turns it off for everything below.
#include "platform/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup)
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void fields(FieldVisitor& v) override {
        v.field("alpha", alpha);
        v.field("interactable", interactable);
        v.field("blocksRaycasts", blocksRaycasts);
    }
};

}  // namespace engine
