#pragma once
#include <string>

#include "platform/core/GameObject.h"

// A post-processing volume cloned from a template resource while the effect is on.
class CustomPostProcessEffect {
  public:
    explicit CustomPostProcessEffect(std::string resourceName)
        : templateResourceName(std::move(resourceName)) {}

    std::string templateResourceName;
    engine::Ref<engine::GameObject> InstantiatedObject;

    void ActivateEffect();
    void DeactivateEffect();
};
