/*
 * Connects the ad SDK's events to the game. Awake starts the SDK, whose completion callback
 * requests the first ads, and OnEnable attaches the handlers. A rewarded video runs through
 * several callbacks: ShowRewardAds notes the boost, opening pauses the timer, the reward event
 * sets grantReward, and closing pays through giveReward. Banner requests from game end, return
 * home and banner load all meet in ShowBanner, which decides whether to display.
 */
#include "services/AdsManager.h"

#include "platform/core/Config.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/sdk/analytics/Analytics.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"
#include "shell/main_manager.h"
#include "shell/ui_manager.h"

using engine::Log;
using engine::Subscription;
using engine::ads::AdError;
using engine::ads::AdInfo;
using engine::ads::AdMediation;
using engine::ads::Placement;

namespace {
// The amount handed to gameManager::addTime for one rewarded video, in whatever unit that method
// takes.
constexpr int kTimeReward = 45;
}

void AdsManager::fields(engine::FieldVisitor& v) {
    v.field("grantReward", grantReward);
    v.field("adsTypes", adsTypes);
    v.field("activeADS", activeADS);
}

void AdsManager::Awake() {
    // A second instance removes its object but still starts the SDK like the first.
    if (instance && instance.get() != this)
        engine::Destroy(&gameObject());
    else
        instance = this;

    // Emptied first, so the table holds exactly the four labels below, whatever it held before.
    adsTypes.entries.clear();
    adsTypes[AdsType::Shuffle] = "shuffle";
    adsTypes[AdsType::Branch] = "branch";
    adsTypes[AdsType::Time] = "time";
    adsTypes[AdsType::Random] = "random";

    AdMediation::Init(
        engine::Config::getString("adsAppKey"),
        {engine::ads::AdUnit::RewardedVideo, engine::ads::AdUnit::Interstitial, engine::ads::AdUnit::Banner});
    AdMediation::SetMetaData("is_test_suite", "enable");
    // The lambda captures nothing and calls a static method, so the callback does not depend on
    // this instance still existing.
    AdMediation::onSdkInitializationCompletedEvent.add([] { SdkInitializationCompletedEvent(); });
    AdMediation::ValidateIntegration();
    AdMediation::SetMetaData("is_child_directed", "false");
    // Displays only if a gameManager already exists and no game is running; otherwise
    // BannerOnAdLoadedEvent tries again once the banner has loaded.
    ShowBanner();
}

void AdsManager::OnEnable() {
    // Starts from an empty list, so enabling again does not leave two handlers for one event,
    // which would, for example, log each callback twice.
    subscriptions_.clear();
    auto& s = subscriptions_;
    s.emplace_back(AdMediation::RewardedVideoOnAdOpenedEvent,
                   [this](AdInfo i) { RewardedVideoOnAdOpenedEvent(i); });
    s.emplace_back(AdMediation::RewardedVideoOnAdClosedEvent,
                   [this](AdInfo i) { RewardedVideoOnAdClosedEvent(i); });
    s.emplace_back(AdMediation::RewardedVideoOnAdAvailableEvent,
                   [this](AdInfo i) { RewardedVideoOnAdAvailable(i); });
    s.emplace_back(AdMediation::RewardedVideoOnAdUnavailableEvent,
                   [this] { RewardedVideoOnAdUnavailable(); });
    s.emplace_back(AdMediation::RewardedVideoOnAdShowFailedEvent,
                   [this](AdError e, AdInfo i) { RewardedVideoOnAdShowFailedEvent(e, i); });
    s.emplace_back(AdMediation::RewardedVideoOnAdRewardedEvent,
                   [this](Placement p, AdInfo i) { RewardedVideoOnAdRewardedEvent(p, i); });
    s.emplace_back(AdMediation::RewardedVideoOnAdClickedEvent,
                   [this](Placement p, AdInfo i) { RewardedVideoOnAdClickedEvent(p, i); });

    s.emplace_back(AdMediation::InterstitialOnAdReadyEvent,
                   [this](AdInfo i) { InterstitialOnAdReadyEvent(i); });
    s.emplace_back(AdMediation::InterstitialOnAdLoadFailedEvent,
                   [this](AdError e) { InterstitialOnAdLoadFailed(e); });
    s.emplace_back(AdMediation::InterstitialOnAdOpenedEvent,
                   [this](AdInfo i) { InterstitialOnAdOpenedEvent(i); });
    s.emplace_back(AdMediation::InterstitialOnAdClickedEvent,
                   [this](AdInfo i) { InterstitialOnAdClickedEvent(i); });
    s.emplace_back(AdMediation::InterstitialOnAdShowSucceededEvent,
                   [this](AdInfo i) { InterstitialOnAdShowSucceededEvent(i); });
    s.emplace_back(AdMediation::InterstitialOnAdShowFailedEvent,
                   [this](AdError e, AdInfo i) { InterstitialOnAdShowFailedEvent(e, i); });
    s.emplace_back(AdMediation::InterstitialOnAdClosedEvent,
                   [this](AdInfo i) { InterstitialOnAdClosedEvent(i); });

    s.emplace_back(AdMediation::BannerOnAdLoadedEvent, [this](AdInfo i) { BannerOnAdLoadedEvent(i); });
    s.emplace_back(AdMediation::BannerOnAdLoadFailedEvent,
                   [this](AdError e) { BannerOnAdLoadFailedEvent(e); });
    s.emplace_back(AdMediation::BannerOnAdClickedEvent, [this](AdInfo i) { BannerOnAdClickedEvent(i); });
    s.emplace_back(AdMediation::BannerOnAdScreenPresentedEvent,
                   [this](AdInfo i) { BannerOnAdScreenPresentedEvent(i); });
    s.emplace_back(AdMediation::BannerOnAdScreenDismissedEvent,
                   [this](AdInfo i) { BannerOnAdScreenDismissedEvent(i); });
    s.emplace_back(AdMediation::BannerOnAdLeftApplicationEvent,
                   [this](AdInfo i) { BannerOnAdLeftApplicationEvent(i); });

    // Game events drive the banner: a start hides it, while an end or a return home asks for it
    // again. Only the end handler looks at the level.
    s.emplace_back(gameManager::OnGameEnd, [this](int l, bool r) { GameEnd(l, r); });
    s.emplace_back(gameManager::OnGameStart, [this](int l, bool r) { GameStarted(l, r); });
    s.emplace_back(main_manager::OnReturnHome, [this] { ShowBanner(); });
}

void AdsManager::OnDisable() {
    // The handlers capture this, so they are dropped here rather than left to run on a disabled
    // component.
    subscriptions_.clear();
}

// ---- requests from the game ----

void AdsManager::ShowRewardAds(AdsType adsType) {
    // Recorded before the video starts, because the SDK callbacks do not say which boost was asked
    // for; the close handler reads it back from here.
    activeADS = adsType;
    if (AdMediation::IsRewardedVideoAvailable())
        AdMediation::ShowRewardedVideo();
    else
        Log::info("IronSource Rewarded Video is not available");
}

// Shows an interstitial only if one is already loaded. Otherwise this request shows nothing and
// just starts a load; the ready event does not show the ad either, so it takes another call to
// display it.
void AdsManager::ShowInterstitial() {
    if (AdMediation::IsInterstitialReady()) {
        AdMediation::ShowInterstitial();
        return;
    }
    AdMediation::LoadInterstitial();
    Log::info("IronSource Interstitial is not ready");
}

void AdsManager::ShowBanner() {
    gameManager* gm = gameManager::Instance();
    // Without a gameManager the game state is unknown, so the banner stays as it is. The same
    // holds while a game runs, which lets callers ask at any moment without covering the board.
    if (!gm || gm->isGameRunning()) return;
    AdMediation::DisplayBanner();
    Log::info("Banner Ad Requested");
}

void AdsManager::GameEnd(int level, bool) {
    // Levels below 3 end without a banner request: level 2 returns here, level 3 goes on.
    // ShowBanner still applies its own check afterwards.
    if (level < 3) return;
    Log::info("GameEnd Banner Shown");
    ShowBanner();
}

// Hides the banner for ranked and ordinary games alike; neither argument matters.
void AdsManager::GameStarted(int, bool) {
    AdMediation::HideBanner();
}

// ---- rewards ----

void AdsManager::SdkInitializationCompletedEvent() {
    Log::info("IronSource SDK Initialized");
    // Loading comes before display: when the banner arrives, BannerOnAdLoadedEvent calls
    // ShowBanner.
    AdMediation::LoadBanner(engine::ads::BannerSize::Standard, engine::ads::BannerPosition::Bottom);
    AdMediation::LoadInterstitial();
    AdMediation::LoadRewardedVideo();
}

// Searches the table built by ENGINE_ENUM_NAMES. A value without an entry gives "?", so the log
// line in giveReward still has text to print.
const char* AdsManager::adsTypeName(AdsType t) {
    for (auto& [e, n] : engine::EnumNames<AdsType>::names())
        if (e == t) return n;
    return "?";
}

// Pays the boost first and restarts the timer after it, so added time is in place before the clock
// runs again.
void AdsManager::giveReward(AdsType adsType) {
    Log::info(std::string("Reward Given for Ads Type: ") + adsTypeName(adsType));
    switch (adsType) {
        case AdsType::Shuffle:
            shuffle();
            break;
        case AdsType::Time:
            addTime();
            break;
        case AdsType::Branch:
            giveBranch();
            break;
        // Pays no boost, but still goes on to the timer step below.
        case AdsType::Random:
            break;
    }
    gameManager* gm = gameManager::Instance();
    if (!gm) return;
    // The opened event paused the timer. A game that finished in the meantime must not have its
    // clock started again.
    if (gm->isGameFinished)
        Log::info("Game Finished No Resume Timer after reward");
    else
        gm->resumeTimer();
}

void AdsManager::shuffle() {
    Log::info("Shuffle Reward Given");
    if (gameManager* gm = gameManager::Instance()) gm->giveShuffle();
}

void AdsManager::addTime() {
    if (gameManager* gm = gameManager::Instance()) gm->addTime(kTimeReward);
    // Closes the time-over popup, since the player has time again. This check is separate from the
    // gameManager one, so either object may be missing.
    if (ui_manager* ui = ui_manager::Instance(); ui && ui->timeEndPopUp) ui->timeEndPopUp->SetActive(false);
    // The level is part of the event name: level 12 reports "addTime:12".
    engine::ProgressionAnalytics::NewDesignEvent("addTime:" +
                                                 std::to_string(savedProgress::getActiveLevel()));
    Log::info("Time Added");
}

void AdsManager::giveBranch() {
    Log::info("Branch Reward Given");
    if (gameManager* gm = gameManager::Instance()) gm->giveBranch();
}

// ---- rewarded video callbacks ----

void AdsManager::RewardedVideoOnAdOpenedEvent(const AdInfo&) {
    Log::info("Rewarded Video Ad Opened");
    // Stops the clock so that watching the video costs no play time; giveReward resumes it.
    if (gameManager* gm = gameManager::Instance()) gm->pauseTimer();
}

void AdsManager::RewardedVideoOnAdClosedEvent(const AdInfo&) {
    // Requests the next video at once, whether or not this one earned a reward.
    AdMediation::LoadRewardedVideo();
    Log::info("Rewarded Video Ad Closed");
    // Closing alone pays nothing: a video left early has no reward event, so the flag is still
    // false. Clearing it after payment keeps one reward from being paid again at the next close.
    if (grantReward) {
        giveReward(activeADS);
        grantReward = false;
    }
}

void AdsManager::RewardedVideoOnAdAvailable(const AdInfo&) {
    Log::info("Rewarded Video Ad Available");
}

void AdsManager::RewardedVideoOnAdUnavailable() {
    Log::info("Rewarded Video Ad Unavailable");
}

void AdsManager::RewardedVideoOnAdShowFailedEvent(const AdError& error, const AdInfo&) {
    Log::error("Rewarded Video Ad Show Failed: " + error.toString());
}

void AdsManager::RewardedVideoOnAdRewardedEvent(const Placement& placement, const AdInfo&) {
    Log::info("Rewarded Video Ad Rewarded: " + placement.toString());
    // Only marks the reward as earned. Payment waits for the close event, so the boost takes
    // effect when the player is back in the game.
    grantReward = true;
}

void AdsManager::RewardedVideoOnAdClickedEvent(const Placement& placement, const AdInfo&) {
    Log::info("Rewarded Video Ad Clicked: " + placement.toString());
}

// ---- interstitial callbacks ----

void AdsManager::InterstitialOnAdReadyEvent(const AdInfo&) {
    Log::info("Interstitial Ad Ready");
}

void AdsManager::InterstitialOnAdLoadFailed(const AdError& error) {
    // Nothing retries here; the next ShowInterstitial call that finds no ad ready starts a new
    // load.
    Log::error("Interstitial Ad Load Failed: " + error.toString());
}

void AdsManager::InterstitialOnAdOpenedEvent(const AdInfo&) {
    Log::info("Interstitial Ad Opened");
}

void AdsManager::InterstitialOnAdClickedEvent(const AdInfo&) {
    Log::info("Interstitial Ad Clicked");
}

void AdsManager::InterstitialOnAdShowSucceededEvent(const AdInfo&) {
    Log::info("Interstitial Ad Show Succeeded");
}

void AdsManager::InterstitialOnAdShowFailedEvent(const AdError& error, const AdInfo&) {
    Log::error("Interstitial Ad Show Failed: " + error.toString());
}

void AdsManager::InterstitialOnAdClosedEvent(const AdInfo&) {
    // An interstitial is used up by showing it, so the next one is requested as soon as this one
    // closes.
    AdMediation::LoadInterstitial();
    Log::info("Interstitial Ad Closed");
}

// ---- banner callbacks ----

void AdsManager::BannerOnAdLoadedEvent(const AdInfo& info) {
    Log::info("Banner Ad Loaded: " + info.toString());
    // A load can finish in the middle of a game, so display goes through ShowBanner, which then
    // does nothing; the end of the game or the return home asks again.
    ShowBanner();
}

void AdsManager::BannerOnAdLoadFailedEvent(const AdError& error) {
    Log::info("Banner Ad Load Failed: " + error.toString());
}

void AdsManager::BannerOnAdClickedEvent(const AdInfo& info) {
    Log::info("Banner Ad Clicked: " + info.toString());
}

void AdsManager::BannerOnAdScreenPresentedEvent(const AdInfo& info) {
    Log::info("Banner Ad Screen Presented: " + info.toString());
}

void AdsManager::BannerOnAdScreenDismissedEvent(const AdInfo& info) {
    Log::info("Banner Ad Screen Dismissed: " + info.toString());
}

void AdsManager::BannerOnAdLeftApplicationEvent(const AdInfo& info) {
    Log::info("Banner Ad Left Application: " + info.toString());
}
