#include "ambience/CustomPostProcessEffect.h"

#include "platform/core/Scene.h"

void CustomPostProcessEffect::ActivateEffect() {
    if (InstantiatedObject) return;
    engine::Scene& scene = engine::Scene::current();
    engine::GameObject* tpl = scene.findTemplate(templateResourceName);
    if (!tpl) return;
    InstantiatedObject = scene.Instantiate(*tpl);
}

void CustomPostProcessEffect::DeactivateEffect() {
    if (!InstantiatedObject) return;
    engine::Destroy(InstantiatedObject.get());
    // Counts as gone at once, even before the engine removes it at the end of the frame.
    InstantiatedObject.reset();
}
