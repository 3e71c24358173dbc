/*
 * Keeps two static percentages that start at built-in defaults and are replaced after a fetch.
 * OnLogin registers a completion handler and starts the fetch; the response goes to
 * ApplyRemoteConfig, which picks defaults or fetched values and then has ApplySettings log them
 * and raise OnRemoteConfigFetched. Because the settings are static, readers such as finish_manager
 * need no instance.
 */
#include "services/RemoteConfig.h"

#include <cmath>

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
    // The handler is added before the fetch starts, so that a quick completion is not missed. Its
    // Ref makes it do nothing once the component is gone.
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
    // Runs for each origin, so listeners are told even when the defaults were restored.
    ApplySettings();
}

void RemoteConfig::SetDefaultValues() {
    crushBranchMultiplier = kDefaultCrushBranchMultiplier;
    adsMultiplier = kDefaultAdsMultiplier;
}

namespace {
// Both settings are percent chances per level: a fetched value that is not a number from 0 to 100 is
// refused and the default used.
float fetchedPercent(const engine::gameservices::RuntimeConfig& config, const std::string& key, float def) {
    // A missing key gives the default silently; only a value that is present but unusable logs a
    // warning.
    if (!config.HasKey(key)) return def;
    float v = config.GetFloat(key, def);
    // The stored value itself must be a number, so a text is refused whatever GetFloat makes of
    // it. Both ends count as valid: 0 and 100 pass, while -1, 100.5 or a NaN gives the default.
    if (config.values().at(key).is_number() && std::isfinite(v) && v >= 0 && v <= 100) return v;
    engine::Log::warning("The remote setting " + key + " must be a number from 0 to 100; using " +
                         engine::fmt::General(def) + ".");
    return def;
}
}  // namespace

void RemoteConfig::FetchRemoteValues() {
    const auto& config = RemoteConfigService::Instance().appConfig();
    crushBranchMultiplier = fetchedPercent(config, "crushBranchMultiplier", kDefaultCrushBranchMultiplier);
    adsMultiplier = fetchedPercent(config, "adsMultiplier", kDefaultAdsMultiplier);
}

void RemoteConfig::ApplySettings() {
    engine::Log::info("crushBranchMultiplier: " + engine::fmt::General(crushBranchMultiplier));
    engine::Log::info("adsMultiplier: " + engine::fmt::General(adsMultiplier));
    OnRemoteConfigFetched.raise();
}
