#include "platform/EngineTypes.h"

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Camera.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/UiHook.h"
#include "platform/sdk/ads/AdMediation.h"
#include "platform/sdk/analytics/Analytics.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "platform/sdk/sky/WeatherSphere.h"
#include "platform/sdk/social/SocialSdk.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {
// The engine's systems of one scene. The order is the frame's: what runs first comes first.
void installSystems(Scene& scene) {
    using Phase = Scene::Phase;
    // The stand-in SDKs start every scene as a new run of the app, and list their state in dumps.
    ads::AdMediation::attach();
    AnalyticsRecord::attach();
    gameservices::GameServices::attach();
    SocialSdk::reset();
    // Headless runs list their sounds in every dump from the first frame on, even before any has played.
    if (Application::isHeadless) Audio::backend();

    auto ui = ui::Attach(scene);
    Scene* s = &scene;
    // Before the per-frame steps: replies that arrived, the fixed physics steps, then the UI's taps, so a
    // click's handler runs in the frame the tap comes up.
    scene.addSystem(Phase::BeforeUpdate, "network", [] { HttpClient::instance().poll(); });
    scene.addSystem(Phase::BeforeUpdate, "physics", Physics::stepper(scene));
    scene.addSystem(Phase::BeforeUpdate, "game services", [] { gameservices::GameServices::poll(); });
    scene.addSystem(Phase::BeforeUpdate, "ui input", [s, ui] { ui::ProcessInput(*s, *ui); });
    scene.addSystem(Phase::BeforeUpdate, "ad taps", [] { ads::AdMediation::blockTapsWhileShowing(); });
    // After them: the ad countdown, animators, tweens.
    scene.addSystem(Phase::AfterUpdate, "ads", [] { ads::AdMediation::advance(); });
    scene.addSystem(Phase::AfterUpdate, "animators", [s] { Animator::advanceAll(*s); });
    scene.addSystem(Phase::AfterUpdate, "tweens", [s] { Tween::advance(*s); });
    // Last in the frame, after the destroys: the UI layout.
    scene.addSystem(Phase::EndOfFrame, "ui layout", [s, ui] { ui::Layout(*s, *ui); });
}
}  // namespace

void registerEngineTypes() {
    ComponentRegistry::add<Transform>();
    ComponentRegistry::add<Camera>();
    ComponentRegistry::add<AudioSource>();
    ComponentRegistry::add<BoxCollider>();
    ComponentRegistry::add<SphereCollider>();
    ComponentRegistry::add<MeshCollider>();
    ComponentRegistry::add<Rigidbody>();
    ComponentRegistry::add<SkyRenderer>();
    ComponentRegistry::add<MeshRenderer>();
    ComponentRegistry::add<Outline>();
    ComponentRegistry::add<Light>();
    ComponentRegistry::add<BloomVolume>();
    ComponentRegistry::add<RectTransform>();
    ComponentRegistry::add<Canvas>();
    ComponentRegistry::add<CanvasScaler>();
    ComponentRegistry::add<CanvasGroup>();
    ComponentRegistry::add<Text>();
    ComponentRegistry::add<Shadow>();
    ComponentRegistry::add<GraphicOutline>();
    ComponentRegistry::add<Animator>();
    ComponentRegistry::add<VerticalLayoutGroup>();
    ComponentRegistry::add<HorizontalLayoutGroup>();
    ComponentRegistry::add<ContentSizeFitter>();
    ComponentRegistry::add<Mask>();
    ComponentRegistry::add<Button>();
    ComponentRegistry::add<InputField>();
    ComponentRegistry::add<ScrollRect>();
    ComponentRegistry::add<Image>();
    ComponentRegistry::add<WeatherProfile>();
    ComponentRegistry::add<WeatherModule>();
    ComponentRegistry::add<WeatherSphere>();
    Scene::setSystemInstaller(installSystems);
    // The renderer draws the UI's triangles over the 3D scene.
    render::UiHook::set([](Scene& scene, render::UiDrawList& out) { ui::BuildDrawList(scene, out); });
}

}  // namespace engine
