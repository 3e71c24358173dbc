// The ad-mediation stand-in on a bare scene: callbacks on later frames, the order of a rewarded show,
// loads that fill or fail, the banner, and countdowns on unscaled time.
#include "platform/sdk/ads/AdMediation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

using namespace engine::ads;

namespace {

// Fixture that records each subscribed ad event as a string in seen, so a test checks both which
// callbacks ran and their order by comparing one vector. The ad calls are static and their
// progress comes from ticking the scene, so nothing is reported until a test calls tick().
class AdMediationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Config::reset();
        // Only the first element spells out std::pair. It fixes the element type of the list,
        // which bare braces alone could not do. The short waits keep each test to a few dozen
        // frames.
        for (auto [k, v] : {std::pair{"adsInitSeconds", 0.2},
                            {"adsLoadSeconds", 0.3},
                            {"adsRewardedSeconds", 1.0},
                            {"adsInterstitialSeconds", 0.5}})
            engine::Config::set(k, v);
        scene = std::make_unique<engine::Scene>();
        subs.emplace_back(AdMediation::onSdkInitializationCompletedEvent, [this] { seen.push_back("init"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdAvailableEvent,
                          [this](AdInfo) { seen.push_back("available"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdUnavailableEvent,
                          [this] { seen.push_back("unavailable"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdOpenedEvent,
                          [this](AdInfo) { seen.push_back("opened"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdRewardedEvent,
                          [this](Placement, AdInfo) { seen.push_back("rewarded"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdClosedEvent,
                          [this](AdInfo) { seen.push_back("closed"); });
        subs.emplace_back(AdMediation::RewardedVideoOnAdShowFailedEvent, [this](AdError e, AdInfo) {
            seen.push_back("showFailed " + std::to_string(e.code));
        });
        subs.emplace_back(AdMediation::InterstitialOnAdReadyEvent,
                          [this](AdInfo) { seen.push_back("ready"); });
        subs.emplace_back(AdMediation::InterstitialOnAdLoadFailedEvent,
                          [this](AdError) { seen.push_back("loadFailed"); });
        subs.emplace_back(AdMediation::BannerOnAdLoadedEvent,
                          [this](AdInfo) { seen.push_back("bannerLoaded"); });
    }
    void TearDown() override {
        // Subscriptions go first, so no callback can write to seen while the scene is being
        // destroyed.
        subs.clear();
        scene.reset();
        engine::Config::reset();
    }
    // Runs whole frames of 1/30 s. Adding 0.5 rounds to the nearest count, so a product just under
    // a whole number loses no frame: 0.3 s gives long(9.5) = 9 frames.
    void tick(double seconds) {
        for (long i = 0, n = long(seconds * 30 + 0.5); i < n; ++i) scene->tick(1.0f / 30);
    }
    // Brings the SDK to ready: nine frames against the six that 0.2 s needs. Clearing seen drops
    // the "init" entry, so tests list only what follows.
    void initialised() {
        AdMediation::Init("abcdefghi", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner});
        tick(0.3);
        ASSERT_TRUE(AdMediation::IsInitialized());
        seen.clear();
    }
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::string> seen;
    // Declared last and so destroyed first, since the callbacks hold this and write to seen.
    std::vector<engine::Subscription> subs;
};

TEST_F(AdMediationTest, InitialisationAndLoadsCompleteOnLaterFramesOnly) {
    AdMediation::Init("abcdefghi", {AdUnit::RewardedVideo});
    AdMediation::LoadRewardedVideo();  // before the SDK is ready: nothing loads
    tick(0.1);
    EXPECT_TRUE(seen.empty());
    // Three frames have run and six more make nine, which passes the 0.2 s wait.
    tick(0.2);
    EXPECT_EQ(seen, std::vector<std::string>{"init"});
    AdMediation::LoadRewardedVideo();
    // Still only "init": the load must not call back from inside the request.
    EXPECT_EQ(seen.size(), 1u);
    tick(0.4);
    EXPECT_EQ(seen, (std::vector<std::string>{"init", "available"}));
    EXPECT_TRUE(AdMediation::IsRewardedVideoAvailable());
}

TEST_F(AdMediationTest, RewardedShowOpensRewardsThenClosesByTheCloseButton) {
    initialised();
    AdMediation::LoadRewardedVideo();
    tick(0.4);
    seen.clear();
    AdMediation::ShowRewardedVideo();
    // The canvas exists as soon as the show is requested, but "opened" waits for a later frame.
    EXPECT_TRUE(seen.empty());
    engine::GameObject* canvas = scene->find("AdCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(scene->find("AdCanvas/Panel/CloseButton")->activeSelf());
    EXPECT_FALSE(AdMediation::CloseAd()) << "not closable before its countdown";
    // Unscaled: a frozen game does not hold the ad up.
    engine::Time::timeScale = 0;
    // 33 frames cover the 30 of the 1.0 s countdown, leaving a margin of three.
    tick(1.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "rewarded"}));
    ASSERT_TRUE(scene->find("AdCanvas/Panel/CloseButton")->activeSelf());
    // Invokes the button's handler directly, so this path needs no pointer input or hit test.
    scene->find("AdCanvas/Panel/CloseButton")->GetComponent<engine::Button>()->onClick.Invoke();
    tick(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "rewarded", "closed"}));
    EXPECT_EQ(scene->find("AdCanvas"), nullptr);
    EXPECT_FALSE(AdMediation::IsRewardedVideoAvailable()) << "a shown video is used up";
}

TEST_F(AdMediationTest, SettingPutsTheRewardAfterTheClose) {
    // Must come after SetUp(), which resets Config and would wipe the setting.
    engine::Config::set("adsRewardAfterClose", true);
    initialised();
    AdMediation::LoadRewardedVideo();
    tick(0.4);
    seen.clear();
    AdMediation::ShowRewardedVideo();
    tick(1.1);
    ASSERT_TRUE(AdMediation::CloseAd());
    tick(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "closed", "rewarded"}));
}

TEST_F(AdMediationTest, GameSeesNoTapWhileAFullScreenAdShows) {
    initialised();
    AdMediation::LoadInterstitial();
    tick(0.4);
    bool pressSeen = false;
    engine::GameObject* probe = scene->createObject("Probe");
    // A local class cannot use the test's local variables, so the result goes out through a
    // pointer that is set before the first tick.
    struct Probe : engine::Component {
        const char* typeName() const override { return "Probe"; }
        bool* seen = nullptr;
        void Update() override {
            if (engine::Input::GetMouseButtonDown(0)) *seen = true;
        }
    };
    probe->AddComponent<Probe>()->seen = &pressSeen;
    AdMediation::ShowInterstitial();
    engine::Input::beginFrame();
    engine::Input::press({10, 10});
    // One frame with the press held in Input: the probe's Update runs or is skipped, but either
    // way it must not see the tap.
    scene->tick(1.0f / 30);
    EXPECT_FALSE(pressSeen);
    tick(0.6);
    ASSERT_TRUE(AdMediation::CloseAd());
    tick(0.1);
    // The same press once the ad has closed. It shows that the probe does detect taps, so the
    // earlier false came from the ad.
    engine::Input::beginFrame();
    engine::Input::press({10, 10});
    scene->tick(1.0f / 30);
    EXPECT_TRUE(pressSeen);
    // Input is static and outlives the scene, so a new input frame is begun to avoid leaving the
    // press for the next test.
    engine::Input::beginFrame();
}

TEST_F(AdMediationTest, ShowWithNothingLoadedFails) {
    initialised();
    AdMediation::ShowRewardedVideo();
    tick(0.1);
    // The failure arrives as an event carrying a code, and no "opened" comes before it.
    EXPECT_EQ(seen, std::vector<std::string>{"showFailed 509"});
    EXPECT_FALSE(AdMediation::IsAdShowing());
}

TEST_F(AdMediationTest, FillRateAndFailureInjectionDecideTheLoads) {
    struct Case {
        const char* key;
        nlohmann::json value;
        std::vector<std::string> expected;
    };
    // Rewarded is requested before the interstitial and both wait 0.3 s, so its result comes first
    // in each list. The last case shows that the same steps succeed at a full fill rate.
    const Case cases[] = {
        {"adsFillRate", 0.0, {"unavailable", "loadFailed"}},
        {"adsFailLoads", true, {"unavailable", "loadFailed"}},
        {"adsFillRate", 1.0, {"available", "ready"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts from a fresh scene and Config, so one setting cannot carry into the
        // next. The first pass undoes the SetUp() that the framework ran, and the framework's own
        // TearDown() ends the last case.
        TearDown();
        SetUp();
        engine::Config::set(c.key, c.value);
        initialised();
        AdMediation::LoadRewardedVideo();
        AdMediation::LoadInterstitial();
        tick(0.4);
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(AdMediationTest, BannerAskedForBeforeItLoadsShowsOnceLoadedAndHides) {
    initialised();
    // Display comes before load on purpose: the request has to be remembered until the banner
    // arrives.
    AdMediation::DisplayBanner();
    AdMediation::LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    EXPECT_FALSE(AdMediation::IsBannerShown());
    tick(0.4);
    EXPECT_EQ(seen, std::vector<std::string>{"bannerLoaded"});
    EXPECT_TRUE(AdMediation::IsBannerShown());
    EXPECT_NE(scene->find("AdBanner/Strip"), nullptr);
    AdMediation::HideBanner();
    EXPECT_FALSE(AdMediation::IsBannerShown());
    // Shows again at once, with no new load and no tick, so hiding keeps the loaded banner.
    AdMediation::DisplayBanner();
    EXPECT_TRUE(AdMediation::IsBannerShown());
}

TEST_F(AdMediationTest, NewSceneIsANewRunOfTheApp) {
    initialised();
    // Destroys the old scene before building the next. Assigning directly would construct the new
    // one while the old was still alive.
    scene.reset();
    scene = std::make_unique<engine::Scene>();
    EXPECT_FALSE(AdMediation::IsInitialized());
    EXPECT_EQ(AdMediation::loadsRequested(AdUnit::RewardedVideo), 0);
}

TEST_F(AdMediationTest, EmptyApplicationKeyNeverInitialises) {
    AdMediation::Init("", {AdUnit::RewardedVideo});
    // Thirty frames, five times the six that a normal start needs, so a merely late start would
    // show up.
    tick(1);
    EXPECT_FALSE(AdMediation::IsInitialized());
    EXPECT_TRUE(seen.empty());
}

}  // namespace
