#pragma once
// The two remote settings of the game as static values with built-in defaults. After every successful
// sign-in UserAuth asks the instance to fetch them; an answer is applied by its origin alone: defaults
// restore the built-in values, cached or remote values replace them key by key.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine::gameservices {
struct ConfigResponse;
}

class RemoteConfig : public engine::Component {
    ENGINE_COMPONENT(RemoteConfig)
  public:
    using RemoteConfigFetched = engine::Event<>;
    // Raised after every applied fetch.
    static inline RemoteConfigFetched OnRemoteConfigFetched;
    static inline engine::Ref<RemoteConfig> Instance;
    // Percent chance per level that a branch falls after a row ("crushBranchMultiplier").
    static float crushBranchMultiplier;
    // Percent chance per level of an interstitial ("adsMultiplier").
    static float adsMultiplier;

    // Passed to the fetch; the game sends no attributes.
    struct userAttributes {};
    struct appAttributes {};

    // The state dump shows the values in use; they are never read from the scene.
    void fields(engine::FieldVisitor& v) override;
    void Awake() override;

    void OnLogin();
    void ApplyRemoteConfig(const engine::gameservices::ConfigResponse& response);
    void SetDefaultValues();
    void FetchRemoteValues();
    void ApplySettings();

    static constexpr float kDefaultCrushBranchMultiplier = 1.3f;
    static constexpr float kDefaultAdsMultiplier = 2.4f;
};
