/*
 * Declares the ad component and the state that links a boost request to its later payment:
 * activeADS holds what was asked for and grantReward whether it was earned. The SDK handlers are
 * instance methods attached while the component is enabled, except for the static completion
 * callback.
 */
#pragma once
// The game's one ad component: starts the ad-mediation SDK, keeps a rewarded video and an interstitial
// loaded once the SDK is ready, pays a boost when its rewarded video has rewarded and closed, shows an
// interstitial when asked, and shows the bottom banner only while no game is running.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/sdk/ads/AdMediation.h"

class AdsManager : public engine::Component {
    ENGINE_COMPONENT(AdsManager)
  public:
    // The boosts a rewarded video can pay. A new kind needs a case in giveReward, a label in Awake
    // and an entry in the name table at the end of this header.
    enum class AdsType { Shuffle = 0, Time = 1, Branch = 2, Random = 3 };

    // True between the reward event and the close event that pays it.
    bool grantReward = false;
    // Lower-case labels, refilled by Awake; the log uses the separate names from adsTypeName.
    engine::Dictionary<AdsType, std::string> adsTypes;
    static inline engine::Ref<AdsManager> instance;
    static AdsManager* Instance() { return instance.get(); }
    // The boost of the latest ShowRewardAds call, set even when no video was available. A new
    // request overwrites it, so one request at a time is tracked.
    AdsType activeADS = AdsType::Shuffle;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts a video for this boost if one is loaded; the boost itself is paid later, from the
    // close event.
    void ShowRewardAds(AdsType adsType);
    void ShowInterstitial();
    // The banner rule.
    void ShowBanner();
    void GameEnd(int level, bool isRanked);
    void GameStarted(int level, bool isRanked);

    static void SdkInitializationCompletedEvent();
    // Pays at once without checking grantReward; that check belongs to the caller.
    void giveReward(AdsType adsType);
    void shuffle();
    void addTime();
    void giveBranch();

    void RewardedVideoOnAdOpenedEvent(const engine::ads::AdInfo& info);
    void RewardedVideoOnAdClosedEvent(const engine::ads::AdInfo& info);
    void RewardedVideoOnAdAvailable(const engine::ads::AdInfo& info);
    void RewardedVideoOnAdUnavailable();
    void RewardedVideoOnAdShowFailedEvent(const engine::ads::AdError& error, const engine::ads::AdInfo& info);
    void RewardedVideoOnAdRewardedEvent(const engine::ads::Placement& placement,
                                        const engine::ads::AdInfo& info);
    void RewardedVideoOnAdClickedEvent(const engine::ads::Placement& placement,
                                       const engine::ads::AdInfo& info);

    void InterstitialOnAdReadyEvent(const engine::ads::AdInfo& info);
    void InterstitialOnAdLoadFailed(const engine::ads::AdError& error);
    void InterstitialOnAdOpenedEvent(const engine::ads::AdInfo& info);
    void InterstitialOnAdClickedEvent(const engine::ads::AdInfo& info);
    void InterstitialOnAdShowSucceededEvent(const engine::ads::AdInfo& info);
    void InterstitialOnAdShowFailedEvent(const engine::ads::AdError& error, const engine::ads::AdInfo& info);
    void InterstitialOnAdClosedEvent(const engine::ads::AdInfo& info);

    void BannerOnAdLoadedEvent(const engine::ads::AdInfo& info);
    void BannerOnAdLoadFailedEvent(const engine::ads::AdError& error);
    void BannerOnAdClickedEvent(const engine::ads::AdInfo& info);
    void BannerOnAdScreenPresentedEvent(const engine::ads::AdInfo& info);
    void BannerOnAdScreenDismissedEvent(const engine::ads::AdInfo& info);
    void BannerOnAdLeftApplicationEvent(const engine::ads::AdInfo& info);

    static const char* adsTypeName(AdsType t);

  private:
    // Filled in OnEnable and emptied in OnDisable. The handlers hold a plain this pointer, so they
    // must not outlive the component.
    std::vector<engine::Subscription> subscriptions_;
};

// Supplies the names that adsTypeName searches; a kind left out here is logged as "?".
ENGINE_ENUM_NAMES(AdsManager::AdsType, {AdsManager::AdsType::Shuffle, "Shuffle"},
                  {AdsManager::AdsType::Time, "Time"}, {AdsManager::AdsType::Branch, "Branch"},
                  {AdsManager::AdsType::Random, "Random"})
