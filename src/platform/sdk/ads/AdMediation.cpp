/*
 * Simulates an ad SDK: loads succeed or fail by configuration, and ads are canvases with a
 * countdown. One State holds everything, and the public calls change it at once, while most events
 * are queued through later(). A full-screen ad goes from load to show, then advance() counts it
 * down each frame until CloseAd() is allowed. Loads are ignored until Init() has completed, and
 * reset() returns to the start and drops the event handlers.
 */
#include "platform/sdk/ads/AdMediation.h"

#include <cmath>
#include <random>

#include "platform/core/Config.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StateDump.h"
#include "platform/core/Time.h"
#include "platform/sdk/ads/AdCanvas.h"

namespace engine::ads {

namespace {

// None means nothing was loaded, the load failed, or the ad has been used up by a show.
enum class Load { None, Loading, Loaded };

struct FullScreen {
    AdUnit unit = AdUnit::RewardedVideo;
    AdInfo info;
    // Seconds left before the ad may be closed.
    float remaining = 0;
    bool closable = false;
    // Set once the reward has been raised, so that closing the ad does not raise it again.
    bool rewarded = false;
    Ref<GameObject> canvas;
};

struct State {
    bool initStarted = false;
    bool initialized = false;
    std::vector<AdUnit> units;
    std::map<std::string, std::string> metaData;
    Load rewarded = Load::None, interstitial = Load::None, banner = Load::None;
    bool bannerWanted = false;
    Ref<GameObject> bannerStrip;
    std::optional<FullScreen> showing;
    // Indexed by int(AdUnit) in loadsRequested(), while the load methods use fixed slots: 0
    // rewarded video, 1 interstitial, 2 banner. The order of the enum must match.
    int loads[3] = {0, 0, 0};
    int instanceCounter = 0;
    // The fixed seed gives the same sequence of filled and failed loads on each run and after each
    // reset().
    std::mt19937 fill{20240611};
};
State& state() {
    static State s;
    return s;
}

float seconds(const char* key, double def) {
    return float(Config::getNumber(key, def, 0, 600));
}

// Callbacks reach the game from the frame loop, never from inside the call that caused them.
void later(float delay, std::function<void()> fn) {
    Scene::current().scheduler().delayedCall(delay, true, std::move(fn));
}

const char* unitName(AdUnit u) {
    switch (u) {
        case AdUnit::RewardedVideo:
            return "rewarded_video";
        case AdUnit::Interstitial:
            return "interstitial";
        case AdUnit::Banner:
            return "banner";
    }
    return "?";
}

// Every call takes a new number, so the info sent when an ad loads has another instanceId than the
// one sent when it opens. The events of one show share the info kept in FullScreen.
AdInfo infoFor(AdUnit u) {
    AdInfo info;
    info.adUnit = unitName(u);
    info.instanceId = std::to_string(++state().instanceCounter);
    return info;
}

// adsFailLoads overrides the rate. A rate of 0.25 fills about one load in four; rates of 0 and 1
// are settled without drawing a random number, so they do not advance the sequence.
bool loadFills() {
    if (Config::getBool("adsFailLoads")) return false;
    double rate = Config::getNumber("adsFillRate", 1.0, 0, 1);
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(state().fill) < rate;
}

const AdError kNoFill{509, "No ads to show"};

std::string countdownText(const FullScreen& f) {
    // Rounded up, so that a running countdown does not show 0: 4.2 gives 5 and 0.3 gives 1.
    int s = int(std::ceil(f.remaining));
    if (f.unit == AdUnit::RewardedVideo) return "Reward in " + std::to_string(s) + " s";
    return std::to_string(s) + " s";
}

// The flag is set before the event goes out, and CloseAd() reads it to tell whether the reward is
// still owed.
void sendRewarded(FullScreen& f) {
    if (f.rewarded) return;
    f.rewarded = true;
    AdMediation::RewardedVideoOnAdRewardedEvent.raise(Placement{}, f.info);
}

void advanceShowing() {
    State& s = state();
    // Once the ad is closable this returns early, so the closing steps below run once per ad.
    if (!s.showing || s.showing->closable) return;
    FullScreen& f = *s.showing;
    // Unscaled time keeps the countdown running while the game's time is stopped.
    f.remaining -= Time::unscaledDeltaTime;
    if (f.remaining > 0) {
        if (f.canvas) canvas::setCountdown(*f.canvas, countdownText(f));
        return;
    }
    f.remaining = 0;
    f.closable = true;
    if (f.canvas) {
        canvas::setCountdown(*f.canvas, f.unit == AdUnit::RewardedVideo ? "Reward earned" : "");
        canvas::showCloseButton(*f.canvas);
    }
    // Raised directly, without later(), as this already runs from advance(). With
    // adsRewardAfterClose set, the reward waits for CloseAd().
    if (f.unit == AdUnit::RewardedVideo && !Config::getBool("adsRewardAfterClose")) sendRewarded(f);
}

void openFullScreen(AdUnit unit, float duration) {
    State& s = state();
    FullScreen f;
    f.unit = unit;
    f.info = infoFor(unit);
    f.remaining = duration;
    f.canvas = canvas::buildFullScreenAd(
        unit == AdUnit::RewardedVideo ? "Rewarded video" : "Interstitial", [] { AdMediation::CloseAd(); },
        [] { AdMediation::ClickAd(); });
    canvas::setCountdown(*f.canvas, countdownText(f));
    // Copied out because `f` is moved into the state on the next line and the callback runs later.
    AdInfo info = f.info;
    s.showing = std::move(f);
    // The state already says the ad is showing before these events arrive. An interstitial raises
    // opened first, then show succeeded.
    later(0, [unit, info] {
        if (unit == AdUnit::RewardedVideo) {
            AdMediation::RewardedVideoOnAdOpenedEvent.raise(info);
        } else {
            AdMediation::InterstitialOnAdOpenedEvent.raise(info);
            AdMediation::InterstitialOnAdShowSucceededEvent.raise(info);
        }
    });
}

// The strip is built once; after that, showing and hiding only switch it on and off.
void showBannerStrip() {
    State& s = state();
    if (s.bannerStrip) {
        s.bannerStrip->SetActive(true);
        return;
    }
    s.bannerStrip = canvas::buildBanner([] { AdMediation::ClickBanner(); });
}

}  // namespace

std::string AdInfo::toString() const {
    return "adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceId: " + instanceId;
}
std::string AdError::toString() const {
    return "code: " + std::to_string(code) + ", description: " + description;
}
std::string Placement::toString() const {
    return "placement name: " + placementName + ", reward name: " + rewardName +
           ", reward amount: " + std::to_string(rewardAmount);
}

// Only the first call since reset() has an effect, and one without a key uses up that call too.
void AdMediation::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    State& s = state();
    if (s.initStarted) return;
    s.initStarted = true;
    s.units = units;
    // The key itself is never written to the log.
    if (appKey.empty()) {
        Log::error("ad SDK: initialisation failed: no application key");
        return;
    }
    later(seconds("adsInitSeconds", 0.5), [] {
        // Set before the event, so a handler may start loading ads straight away.
        state().initialized = true;
        onSdkInitializationCompletedEvent.raise();
    });
}

void AdMediation::SetMetaData(const std::string& key, const std::string& value) {
    state().metaData[key] = value;
}

void AdMediation::ValidateIntegration() {
    std::string line = "ad SDK: integration validated; units:";
    for (AdUnit u : state().units) line += std::string(" ") + unitName(u);
    Log::info(line);
}

// ---- rewarded video ----

void AdMediation::LoadRewardedVideo() {
    State& s = state();
    // Requests are counted even when the next line turns them away.
    ++s.loads[0];
    if (!s.initialized || s.rewarded == Load::Loading) return;
    // Loading again gives up an ad that was ready: it is unavailable until the new load ends, and
    // lost if that load fails.
    s.rewarded = Load::Loading;
    // Decided at the request, not on arrival, so the results follow the order of requests and not
    // their delays.
    bool fills = loadFills();
    later(seconds("adsLoadSeconds", 1), [fills] {
        State& s = state();
        // A reset() in the meantime has set the state back to None, and the old load is then
        // dropped.
        if (s.rewarded != Load::Loading) return;
        if (fills) {
            s.rewarded = Load::Loaded;
            RewardedVideoOnAdAvailableEvent.raise(infoFor(AdUnit::RewardedVideo));
        } else {
            s.rewarded = Load::None;
            RewardedVideoOnAdUnavailableEvent.raise();
        }
    });
}

// False while any full-screen ad is up, even if another has been loaded behind it.
bool AdMediation::IsRewardedVideoAvailable() {
    return state().rewarded == Load::Loaded && !state().showing;
}

void AdMediation::ShowRewardedVideo() {
    State& s = state();
    if (s.showing || s.rewarded != Load::Loaded) {
        // An ad already on screen is reported before a missing load, so error 510 wins over 509
        // when both apply.
        AdError e = s.showing ? AdError{510, "An ad is already showing"} : kNoFill;
        later(0, [e] { RewardedVideoOnAdShowFailedEvent.raise(e, infoFor(AdUnit::RewardedVideo)); });
        return;
    }
    // The ad is spent as soon as it opens; the next show needs a new load.
    s.rewarded = Load::None;
    openFullScreen(AdUnit::RewardedVideo, seconds("adsRewardedSeconds", 5));
}

// ---- interstitial ----

void AdMediation::LoadInterstitial() {
    State& s = state();
    ++s.loads[1];
    if (!s.initialized || s.interstitial == Load::Loading) return;
    s.interstitial = Load::Loading;
    bool fills = loadFills();
    later(seconds("adsLoadSeconds", 1), [fills] {
        State& s = state();
        if (s.interstitial != Load::Loading) return;
        if (fills) {
            s.interstitial = Load::Loaded;
            InterstitialOnAdReadyEvent.raise(infoFor(AdUnit::Interstitial));
        } else {
            s.interstitial = Load::None;
            InterstitialOnAdLoadFailedEvent.raise(kNoFill);
        }
    });
}

bool AdMediation::IsInterstitialReady() {
    return state().interstitial == Load::Loaded && !state().showing;
}

// Refuses and spends its ad as ShowRewardedVideo() does; the two kinds also block each other
// through `showing`.
void AdMediation::ShowInterstitial() {
    State& s = state();
    if (s.showing || s.interstitial != Load::Loaded) {
        AdError e = s.showing ? AdError{510, "An ad is already showing"} : kNoFill;
        later(0, [e] { InterstitialOnAdShowFailedEvent.raise(e, infoFor(AdUnit::Interstitial)); });
        return;
    }
    s.interstitial = Load::None;
    openFullScreen(AdUnit::Interstitial, seconds("adsInterstitialSeconds", 3));
}

// ---- banner ----

void AdMediation::LoadBanner(BannerSize, BannerPosition) {
    State& s = state();
    ++s.loads[2];
    if (!s.initialized || s.banner == Load::Loading) return;
    s.banner = Load::Loading;
    bool fills = loadFills();
    later(seconds("adsLoadSeconds", 1), [fills] {
        State& s = state();
        if (s.banner != Load::Loading) return;
        if (!fills) {
            s.banner = Load::None;
            BannerOnAdLoadFailedEvent.raise(kNoFill);
            return;
        }
        s.banner = Load::Loaded;
        // A display asked for before the load shows the banner now.
        if (s.bannerWanted) showBannerStrip();
        BannerOnAdLoadedEvent.raise(infoFor(AdUnit::Banner));
    });
}

// Remembers the wish even with no banner loaded; the load's callback then shows it.
void AdMediation::DisplayBanner() {
    State& s = state();
    s.bannerWanted = true;
    if (s.banner == Load::Loaded) showBannerStrip();
}

// The strip and its load state are kept, so a later DisplayBanner() shows it again without a new
// load.
void AdMediation::HideBanner() {
    State& s = state();
    s.bannerWanted = false;
    if (s.bannerStrip) s.bannerStrip->SetActive(false);
}

// ---- the ad canvas's controls ----

bool AdMediation::CloseAd() {
    State& s = state();
    if (!s.showing || !s.showing->closable) return false;
    // Taken out before the reset, because the callback below still needs the unit, the info and
    // the reward flag.
    FullScreen f = std::move(*s.showing);
    s.showing.reset();
    if (f.canvas) Scene::current().Destroy(f.canvas.get());
    later(0, [f]() mutable {
        if (f.unit == AdUnit::Interstitial) {
            InterstitialOnAdClosedEvent.raise(f.info);
            return;
        }
        RewardedVideoOnAdClosedEvent.raise(f.info);
        // Pays a reward held back by adsRewardAfterClose, after the closed event; otherwise it
        // went out when the countdown ended.
        if (!f.rewarded) RewardedVideoOnAdRewardedEvent.raise(Placement{}, f.info);
    });
    return true;
}

// Works during the countdown too and leaves the ad open. The info is copied now, as the ad may be
// closed before the event is raised.
void AdMediation::ClickAd() {
    State& s = state();
    if (!s.showing) return;
    AdInfo info = s.showing->info;
    if (s.showing->unit == AdUnit::RewardedVideo)
        later(0, [info] { RewardedVideoOnAdClickedEvent.raise(Placement{}, info); });
    else
        later(0, [info] { InterstitialOnAdClickedEvent.raise(info); });
}

void AdMediation::ClickBanner() {
    later(0, [] { BannerOnAdClickedEvent.raise(infoFor(AdUnit::Banner)); });
}

// ---- state ----

bool AdMediation::IsInitialized() {
    return state().initialized;
}
bool AdMediation::IsAdShowing() {
    return state().showing.has_value();
}
bool AdMediation::CanCloseAd() {
    return state().showing && state().showing->closable;
}
bool AdMediation::IsBannerShown() {
    const State& s = state();
    return s.bannerStrip && s.bannerStrip->activeSelf();
}
// Counts calls to the load method, including those ignored before Init() completed or during
// another load.
int AdMediation::loadsRequested(AdUnit unit) {
    return state().loads[int(unit)];
}
const std::map<std::string, std::string>& AdMediation::metaData() {
    return state().metaData;
}

// Starts by clearing the event handlers, so the game must subscribe after this call. The section's
// function reads the state each time it runs.
void AdMediation::attach() {
    reset();
    StateDump::addSection("ads", [] {
        State& s = state();
        auto loadName = [](Load l) {
            return l == Load::Loaded ? "loaded" : l == Load::Loading ? "loading" : "none";
        };
        return json{{"initialized", s.initialized},
                    {"metaData", s.metaData},
                    {"rewardedVideo", loadName(s.rewarded)},
                    {"interstitial", loadName(s.interstitial)},
                    {"banner", loadName(s.banner)},
                    {"bannerShown", AdMediation::IsBannerShown()},
                    {"showing", s.showing ? unitName(s.showing->unit) : ""},
                    {"loadsRequested",
                     {{"rewardedVideo", s.loads[0]}, {"interstitial", s.loads[1]}, {"banner", s.loads[2]}}}};
    });
}

void AdMediation::advance() {
    advanceShowing();
}

// Clears the press so that code reading it later in the frame does not react to a tap on the ad.
// Code that read it earlier has already seen the tap, so the place of this call in the frame
// matters.
void AdMediation::blockTapsWhileShowing() {
    if (state().showing) Input::pressedThisFrame = false;
}

// Assigning a fresh State also restarts the instance numbers at 1 and the fill sequence at its
// seed. Events live outside State, so a newly added one needs its own line here or its handlers
// would outlast the reset.
void AdMediation::reset() {
    state() = State{};
    onSdkInitializationCompletedEvent.clear();
    RewardedVideoOnAdOpenedEvent.clear();
    RewardedVideoOnAdClosedEvent.clear();
    RewardedVideoOnAdAvailableEvent.clear();
    RewardedVideoOnAdUnavailableEvent.clear();
    RewardedVideoOnAdShowFailedEvent.clear();
    RewardedVideoOnAdRewardedEvent.clear();
    RewardedVideoOnAdClickedEvent.clear();
    InterstitialOnAdReadyEvent.clear();
    InterstitialOnAdLoadFailedEvent.clear();
    InterstitialOnAdOpenedEvent.clear();
    InterstitialOnAdClickedEvent.clear();
    InterstitialOnAdShowSucceededEvent.clear();
    InterstitialOnAdShowFailedEvent.clear();
    InterstitialOnAdClosedEvent.clear();
    BannerOnAdLoadedEvent.clear();
    BannerOnAdLoadFailedEvent.clear();
    BannerOnAdClickedEvent.clear();
    BannerOnAdScreenPresentedEvent.clear();
    BannerOnAdScreenDismissedEvent.clear();
    BannerOnAdLeftApplicationEvent.clear();
}

}  // namespace engine::ads
