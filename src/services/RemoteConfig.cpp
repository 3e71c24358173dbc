#include "services/RemoteConfig.h"

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/gameservices/GameServices.h"

using engine::gameservices::ConfigOrigin;
using engine::gameservices::RemoteConfigService;

float RemoteConfig::adsMultiplier = RemoteConfig::kDefaultAdsMultiplier;
float RemoteConfig::crushBranchMultiplier = RemoteConfig::kDefaultCrushBranchMultiplier;

void RemoteConfig::fields(engine::FieldVisitor& v) {
    if (v.mode() != engine::FieldVisitor::Mode::Write) return;
    v.field("crushBranchMultiplier", crushBranchMultiplier);
    v.field("adsMultiplier", adsMultiplier);
}

void RemoteConfig::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(&gameObject());
        engine::Log::warning("More than one instance of RemoteConfig found!");
        return;
    }
    Instance = this;
}

void RemoteConfig::OnLogin() {
    engine::Ref<RemoteConfig> self(this);
    RemoteConfigService::Instance().FetchCompleted.add([self](const engine::gameservices::ConfigResponse& r) {
        if (self) self->ApplyRemoteConfig(r);
    });
    RemoteConfigService::Instance().FetchConfigs(userAttributes{}, appAttributes{});
}

void RemoteConfig::ApplyRemoteConfig(const engine::gameservices::ConfigResponse& response) {
    switch (response.requestOrigin) {
        case ConfigOrigin::Default:
            SetDefaultValues();
            break;
        case ConfigOrigin::Cached:
        case ConfigOrigin::Remote:
            FetchRemoteValues();
            break;
    }
    ApplySettings();
}

void RemoteConfig::SetDefaultValues() {
    crushBranchMultiplier = kDefaultCrushBranchMultiplier;
    adsMultiplier = kDefaultAdsMultiplier;
}

void RemoteConfig::FetchRemoteValues() {
    const auto& config = RemoteConfigService::Instance().appConfig();
    crushBranchMultiplier = config.GetFloat("crushBranchMultiplier", kDefaultCrushBranchMultiplier);
    adsMultiplier = config.GetFloat("adsMultiplier", kDefaultAdsMultiplier);
}

void RemoteConfig::ApplySettings() {
    engine::Log::info("crushBranchMultiplier: " + engine::fmt::General(crushBranchMultiplier));
    engine::Log::info("adsMultiplier: " + engine::fmt::General(adsMultiplier));
    OnRemoteConfigFetched.raise();
}
