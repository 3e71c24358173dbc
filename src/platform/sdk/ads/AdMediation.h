#pragma once
// Stand-in for the ad-mediation SDK. Initialised with an application key and the ad units, it reports
// initialisation completed a little later; loads complete (rewarded video available, interstitial
// ready, banner loaded) or fail a little later; showing a rewarded video or an interstitial opens a
// full-screen ad canvas over the game with a countdown, and its close button (the object
// "AdCanvas/Panel/CloseButton") appears once the countdown has run out. The banner is a strip at the
// bottom of the screen ("AdBanner"). Every callback is raised on the main thread from the frame loop,
// and every duration runs on unscaled time.
//
// Settings (seconds unless said): "adsInitSeconds" 0.5, "adsLoadSeconds" 1, "adsRewardedSeconds" 5,
// "adsInterstitialSeconds" 3, "adsFillRate" (0..1, share of loads that fill) 1, "adsFailLoads" (every
// load fails) false, "adsRewardAfterClose" (the rewarded callback after the closed one) false.
// A new scene is a new run of the app: the SDK starts uninitialised.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace engine::ads {

struct AdInfo {
    std::string adUnit;
    std::string adNetwork = "standin";
    std::string instanceId;
    std::string toString() const;
};

struct AdError {
    int code = 0;
    std::string description;
    std::string toString() const;
};

struct Placement {
    std::string placementName = "DefaultRewardedVideo";
    std::string rewardName = "Virtual Item";
    int rewardAmount = 1;
    std::string toString() const;
};

enum class AdUnit { RewardedVideo, Interstitial, Banner };
enum class BannerSize { Standard };
enum class BannerPosition { Bottom, Top };

class AdMediation {
  public:
    static void Init(const std::string& appKey, const std::vector<AdUnit>& units);
    static void SetMetaData(const std::string& key, const std::string& value);
    static void ValidateIntegration();
    static inline Event<> onSdkInitializationCompletedEvent;

    static void LoadRewardedVideo();
    static bool IsRewardedVideoAvailable();
    static void ShowRewardedVideo();
    static inline Event<AdInfo> RewardedVideoOnAdOpenedEvent;
    static inline Event<AdInfo> RewardedVideoOnAdClosedEvent;
    static inline Event<AdInfo> RewardedVideoOnAdAvailableEvent;
    static inline Event<> RewardedVideoOnAdUnavailableEvent;
    static inline Event<AdError, AdInfo> RewardedVideoOnAdShowFailedEvent;
    static inline Event<Placement, AdInfo> RewardedVideoOnAdRewardedEvent;
    static inline Event<Placement, AdInfo> RewardedVideoOnAdClickedEvent;

    static void LoadInterstitial();
    static bool IsInterstitialReady();
    static void ShowInterstitial();
    static inline Event<AdInfo> InterstitialOnAdReadyEvent;
    static inline Event<AdError> InterstitialOnAdLoadFailedEvent;
    static inline Event<AdInfo> InterstitialOnAdOpenedEvent;
    static inline Event<AdInfo> InterstitialOnAdClickedEvent;
    static inline Event<AdInfo> InterstitialOnAdShowSucceededEvent;
    static inline Event<AdError, AdInfo> InterstitialOnAdShowFailedEvent;
    static inline Event<AdInfo> InterstitialOnAdClosedEvent;

    static void LoadBanner(BannerSize size, BannerPosition position);
    static void DisplayBanner();
    static void HideBanner();
    static inline Event<AdInfo> BannerOnAdLoadedEvent;
    static inline Event<AdError> BannerOnAdLoadFailedEvent;
    static inline Event<AdInfo> BannerOnAdClickedEvent;
    static inline Event<AdInfo> BannerOnAdScreenPresentedEvent;
    static inline Event<AdInfo> BannerOnAdScreenDismissedEvent;
    static inline Event<AdInfo> BannerOnAdLeftApplicationEvent;

    // The ad canvas's controls: the close button (false while the ad may not be closed yet or none is
    // shown) and a tap on the ad itself.
    static bool CloseAd();
    static void ClickAd();
    static void ClickBanner();

    // What the SDK holds now, for tests and the state dump.
    static bool IsInitialized();
    static bool IsAdShowing();
    static bool CanCloseAd();
    static bool IsBannerShown();
    static int loadsRequested(AdUnit unit);
    static const std::map<std::string, std::string>& metaData();
    // Forgets everything, as a new run of the app does.
    static void reset();
    // A new scene: reset, and the "ads" section of state dumps.
    static void attach();
    // Counts a shown ad down to the moment it may be closed; after the per-frame steps.
    static void advance();
    // A full-screen ad takes every tap, as the ad's own screen does on a phone: the UI still sees the
    // press (the ad's buttons work) but the game under it does not. Runs after the UI's input pass.
    static void blockTapsWhileShowing();
};

}  // namespace engine::ads
