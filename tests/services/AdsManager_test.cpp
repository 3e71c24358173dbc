// The rewarded, interstitial and banner flows of AdsManager in the whole game, with the ad stand-in's
// canvas closed through the UI as a player closes it.
#include "services/AdsManager.h"

#include "GameFixture.h"
#include "platform/core/GameObject.h"
#include "platform/sdk/ads/AdMediation.h"
#include "platform/ui/Text.h"
#include "puzzle/Branch.h"
#include "puzzle/gameManager.h"
#include "services/RemoteConfig.h"
#include "shell/ui_manager.h"

using engine::ads::AdMediation;

namespace {

// ASSERT_* inside a helper ends only that helper, not the calling test, so a failed step in
// startGame or watchAndClose still lets the test body run on.
class AdsTest : public GameFixture {
  protected:
    // A normal game at the stored level, with the SDK ready and all three units loaded.
    void startGame(int level = 3, std::vector<std::string> settings = {}) {
        // start() drops any earlier session first, so a test may call this once per case. The data
        // directory and the captured log carry over, and the level is stored anew each time.
        start(settings, {"activeLevel=" + std::to_string(level)});
        // Half a second covers the fixture's 0.1 s of ad initialisation and 0.1 s of loading, so
        // the units are loaded before the first level begins.
        run(0.5);
        ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
        run(0.2);
        ASSERT_NE(gm(), nullptr);
    }
    gameManager* gm() { return gameManager::Instance(); }
    AdsManager* ads() { return AdsManager::Instance(); }
    // The boost button of whichever bottom bar the level shows.
    std::string boostButton(const std::string& name) {
        // Both bars are looked up, but only one that is active in the scene counts. An empty
        // result means that neither shows the button.
        for (const char* bar : {"GameCanvas/BottomBar", "GameCanvas/IPadBottomBar"}) {
            engine::GameObject* o = scene().find(std::string(bar) + "/Buttons/" + name);
            if (o && o->activeInHierarchy()) return o->path();
        }
        return "";
    }
    // Waits out the ad's countdown and presses its close button.
    void watchAndClose() {
        ASSERT_TRUE(AdMediation::IsAdShowing());
        // The fixture sets ads to one second, so five seconds is ample. The wait is on the virtual
        // clock and ends at the first frame that allows closing.
        ASSERT_TRUE(runUntil([] { return AdMediation::CanCloseAd(); }, 5));
        ASSERT_EQ(press("AdCanvas/Panel/CloseButton"), "");
        // These three frames also hold the immediate tick of a countdown that resumes on close.
        // That is why the tests below expect one second less than the reward alone would give.
        run(0.1);
        ASSERT_FALSE(AdMediation::IsAdShowing());
    }
    int shownBranches() { return int(engine::FindObjectsOfType<Branch>().size()); }
};

TEST_F(AdsTest, EachBoostButtonShowsAnAdThatPausesTheCountdownAndPaysItsReward) {
    struct Case {
        const char* button;
        const char* rewardLine;
    };
    const Case cases[] = {{"ShuffleButton", "Shuffle Reward Given"},
                          {"AddBranchButton", "Branch Reward Given"},
                          {"AddTimeButton", "Time Added"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        startGame();
        std::string button = boostButton(c.button);
        ASSERT_NE(button, "");
        int branchesBefore = shownBranches();
        ASSERT_EQ(press(button), "");
        run(0.2);
        EXPECT_TRUE(logged("Rewarded Video Ad Opened"));
        EXPECT_TRUE(gm()->_isGamePaused);
        int timeWhilePaused = gm()->time;
        run(0.5);
        EXPECT_EQ(gm()->time, timeWhilePaused) << "the countdown runs under the ad";
        watchAndClose();

        EXPECT_TRUE(logged(c.rewardLine));
        EXPECT_FALSE(gm()->_isGamePaused);
        // The flag must be used up by the payment. If it stayed set, the next close would pay
        // again, whatever that ad had earned.
        EXPECT_FALSE(ads()->grantReward);
        if (std::string(c.button) == "ShuffleButton") {
            EXPECT_TRUE(gm()->shuffleActive);
            EXPECT_TRUE(bool(gm()->activeShufflePopup));
        } else {
            EXPECT_FALSE(gm()->shuffleActive);
        }
        // The count is checked for all three buttons, so a reward of the wrong kind shows up too:
        // only AddBranchButton may raise it, and by exactly one.
        EXPECT_EQ(shownBranches(), branchesBefore + (std::string(c.button) == "AddBranchButton" ? 1 : 0));
        if (std::string(c.button) == "AddTimeButton") {
            // The reward adds 45 and the resumed countdown ticks once at once: from 100 the clock
            // goes to 145, then 144.
            EXPECT_EQ(gm()->time, timeWhilePaused + 45 - 1);
        }
        // A new video is loaded after every close.
        EXPECT_TRUE(runUntil([] { return AdMediation::IsRewardedVideoAvailable(); }, 2));
    }
}

TEST_F(AdsTest, KindPaidIsTheOneAskedForLastBeforeTheClose) {
    startGame();
    // The manager is called directly because the second request has to come while the first ad is
    // still on screen.
    ads()->ShowRewardAds(AdsManager::AdsType::Branch);
    run(0.2);
    // The second request finds no video (one is showing) and only changes the kind.
    ads()->ShowRewardAds(AdsManager::AdsType::Time);
    EXPECT_TRUE(logged("IronSource Rewarded Video is not available"));
    // Read under the ad, where the countdown is paused, so the only later changes are the reward
    // and the tick on resuming.
    int before = gm()->time;
    watchAndClose();
    EXPECT_TRUE(logged("Reward Given for Ads Type: Time"));
    EXPECT_FALSE(logged("Branch Reward Given"));
    EXPECT_EQ(gm()->time, before + 45 - 1);
}

TEST_F(AdsTest, RandomKindPaysNothingButResumesTheCountdown) {
    startGame();
    int branches = shownBranches();
    ads()->ShowRewardAds(AdsManager::AdsType::Random);
    run(0.2);
    int before = gm()->time;
    watchAndClose();
    EXPECT_TRUE(logged("Reward Given for Ads Type: Random"));
    // Nothing is added, yet resuming still costs its immediate tick: 100 becomes 99. An unchanged
    // time would mean that the countdown had not restarted.
    EXPECT_EQ(gm()->time, before - 1);
    EXPECT_EQ(shownBranches(), branches);
    EXPECT_FALSE(gm()->shuffleActive);
    EXPECT_FALSE(gm()->_isGamePaused);
}

TEST_F(AdsTest, RewardAfterTheLevelIsSolvedIsPaidWithoutResumingTheCountdown) {
    startGame();
    ads()->ShowRewardAds(AdsManager::AdsType::Time);
    run(0.2);
    // Set only after the ad has opened, so the game is already paused by the ad and the close is
    // what meets the finished level.
    gm()->isGameFinished = true;
    int before = gm()->time;
    watchAndClose();
    // The full 45 stays, without the usual minus one, because no resumed countdown takes its first
    // tick.
    EXPECT_EQ(gm()->time, before + 45);
    EXPECT_TRUE(logged("Game Finished No Resume Timer after reward"));
    EXPECT_TRUE(gm()->_isGamePaused);
    EXPECT_FALSE(gm()->IsInvoking("updateTime"));
    // Two seconds would be enough for a wrongly restarted countdown to tick, which the unchanged
    // time rules out.
    run(2);
    EXPECT_EQ(gm()->time, before + 45);
}

TEST_F(AdsTest, NoVideoAvailableLogsAndLeavesTheCountdownRunning) {
    startGame(3, {"adsFailLoads=true"});
    EXPECT_TRUE(logged("Rewarded Video Ad Unavailable"));
    EXPECT_TRUE(logged("error: Interstitial Ad Load Failed: "));
    EXPECT_TRUE(logged("Banner Ad Load Failed: "));
    ASSERT_EQ(press(boostButton("AddBranchButton")), "");
    run(0.1);
    EXPECT_TRUE(logged("IronSource Rewarded Video is not available"));
    // The kind is recorded even though no video can be shown. The test of the last kind asked for
    // rests on the same behaviour.
    EXPECT_EQ(ads()->activeADS, AdsManager::AdsType::Branch);
    EXPECT_FALSE(AdMediation::IsAdShowing());
    EXPECT_FALSE(gm()->_isGamePaused);
    int before = gm()->time;
    run(2);
    EXPECT_LT(gm()->time, before);
    // This text is part of the shuffle and branch reward lines and of the line naming the ads
    // type, so its absence covers every kind.
    EXPECT_FALSE(logged("Reward Given"));
}

TEST_F(AdsTest, TimeBoostFromTheTimeOutPopupContinuesTheGame) {
    startGame();
    gm()->time = 2;
    // Starting from 2, two and a half seconds are enough to reach zero and bring up the popup by
    // the normal countdown.
    run(2.5);
    ui_manager* ui = ui_manager::Instance();
    ASSERT_TRUE(ui->timeEndPopUp->activeInHierarchy());
    EXPECT_EQ(gm()->time, 0);
    ASSERT_EQ(press("GameCanvas/TimeUpPopup/Panel/AddTimeButton"), "");
    run(0.2);
    watchAndClose();
    // activeSelf reads the popup's own switch, so a popup merely hidden by an inactive parent
    // would not pass.
    EXPECT_FALSE(ui->timeEndPopUp->activeSelf());
    // Restarted twice (addTime and the reward) yet one countdown: one immediate tick, then one a second.
    EXPECT_EQ(gm()->time, 44);
    EXPECT_EQ(gm()->timeText->text, "00:44");
    run(1.0);
    // Two overlapping countdowns would take two a second and show 42 here. The longer run then
    // confirms the steady rate, 43 to 40.
    EXPECT_EQ(gm()->time, 43);
    run(3.0);
    EXPECT_EQ(gm()->time, 40);
}

TEST_F(AdsTest, BannerStaysHiddenUntilAGameHasStoppedAndAfterLevelsBelowThree) {
    // startGame is not used here, since the state before the first game is itself under test.
    start({}, {"activeLevel=3"});
    run(1.0);
    // Before the first game the game counts as running: loaded, but not shown.
    EXPECT_TRUE(logged("Banner Ad Loaded: "));
    EXPECT_FALSE(logged("Banner Ad Requested"));
    EXPECT_FALSE(AdMediation::IsBannerShown());

    ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
    run(0.2);
    struct Case {
        int level;
        bool shown;
    };
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{7, true}}) {
        SCOPED_TRACE(c.level);
        // The events are raised by hand, so levels need not be played. The second argument of the
        // end event is true only for level 7, so a shown banner is tried with both values.
        gameManager::OnGameStart.raise(c.level, false);
        // Level 3 leaves the banner showing, so on the pass for level 7 this checks that a game
        // start hides it again.
        EXPECT_FALSE(AdMediation::IsBannerShown());
        // As a completion does: the countdown stops, then the end event.
        gm()->pauseTimer();
        gameManager::OnGameEnd.raise(c.level, c.level == 7);
        EXPECT_EQ(AdMediation::IsBannerShown(), c.shown);
        // Puts the game back to running, the state in which every pass has to begin.
        gm()->resumeTimer();
    }
}

TEST_F(AdsTest, GoingHomeShowsTheBanner) {
    startGame();
    EXPECT_FALSE(AdMediation::IsBannerShown());
    ASSERT_EQ(press("GameCanvas/TopBar/PauseButton"), "");
    run(0.1);
    ASSERT_EQ(press("GameCanvas/PausePopup/Panel/HomeButton"), "");
    run(0.1);
    EXPECT_TRUE(AdMediation::IsBannerShown());
    EXPECT_TRUE(logged("Banner Ad Requested"));
    ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
    run(0.1);
    EXPECT_FALSE(AdMediation::IsBannerShown());
}

TEST_F(AdsTest, RewardedAfterTheCloseIsPaidByTheNextClose) {
    startGame(3, {"adsRewardAfterClose=true"});
    ads()->ShowRewardAds(AdsManager::AdsType::Time);
    run(0.2);
    int before = gm()->time;
    // With this setting the reward arrives after the close has been handled, so the close finds
    // grantReward still false.
    watchAndClose();
    // The close found no reward yet: nothing paid, the countdown stays paused, the flag waits.
    EXPECT_TRUE(ads()->grantReward);
    EXPECT_FALSE(logged("Reward Given"));
    EXPECT_TRUE(gm()->_isGamePaused);
    EXPECT_EQ(gm()->time, before);
    // Without this wait the next request could find no video and would only change the kind.
    ASSERT_TRUE(runUntil([] { return AdMediation::IsRewardedVideoAvailable(); }, 2));
    ads()->ShowRewardAds(AdsManager::AdsType::Branch);
    run(0.2);
    watchAndClose();
    // The waiting flag carries no kind of its own. The close pays whatever was asked for last, so
    // the time boost of the first video is never given.
    EXPECT_TRUE(logged("Reward Given for Ads Type: Branch"));
    EXPECT_FALSE(logged("Time Added"));
}

TEST_F(AdsTest, InterstitialShowsWhenReadyElseLoadsForTheNextCall) {
    // The load time fits two needs: 0.1 + 0.5 s ends within the 0.7 s of startGame, yet a reload
    // is still under way 0.1 s after the close.
    startGame(3, {"adsLoadSeconds=0.5"});
    ASSERT_TRUE(AdMediation::IsInterstitialReady());
    int loads = AdMediation::loadsRequested(engine::ads::AdUnit::Interstitial);
    ads()->ShowInterstitial();
    run(0.1);
    EXPECT_TRUE(logged("Interstitial Ad Opened"));
    EXPECT_TRUE(logged("Interstitial Ad Show Succeeded"));
    watchAndClose();
    EXPECT_TRUE(logged("Interstitial Ad Closed"));
    // The close itself requests exactly one new load, before anyone asks for another ad.
    EXPECT_EQ(AdMediation::loadsRequested(engine::ads::AdUnit::Interstitial), loads + 1);
    // Asked again before the new one has loaded: a load is requested and nothing shows.
    ads()->ShowInterstitial();
    EXPECT_TRUE(logged("IronSource Interstitial is not ready"));
    run(0.1);
    EXPECT_FALSE(AdMediation::IsAdShowing());
}

TEST_F(AdsTest, TimeOutInterstitialChanceFollowsTheRemoteMultiplier) {
    struct Case {
        int storedLevel;
        float multiplier;
        int minShown, maxShown;  // of 200 time-outs
    };
    // The chance is level times multiplier in percent, capped at 30: 5 x 2.4 = 12 gives about 24
    // of 200, and 13 x 2.4 = 31.2 is cut to 30, about 60. The bands leave room for chance around
    // these means.
    const Case cases[] = {
        {4, 2.4f, 0, 0},      // never below level 5
        {5, 2.4f, 10, 40},    // 12 in 100
        {13, 2.4f, 40, 80},   // capped at 30 in 100
        {13, 0.0f, 0, 0},     // a remote 0 switches them off
        {5, 100.0f, 40, 80},  // a remote 100 reaches the cap at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.storedLevel << " x " << c.multiplier);
        // Every interstitial asked for takes the "not ready" road, which logs one line per request.
        startGame(c.storedLevel, {"adsFailLoads=true"});
        // Must follow startGame, because the settings applied during start-up would overwrite it.
        RemoteConfig::adsMultiplier = c.multiplier;
        // start() keeps the captured log, so without this the requests of earlier cases would be
        // counted as well.
        engine::Log::clearCaptured();
        for (int i = 0; i < 200; ++i) gm()->showTimeEndPopUp();
        int shown = int(count("IronSource Interstitial is not ready"));
        EXPECT_GE(shown, c.minShown);
        EXPECT_LE(shown, c.maxShown);
        // The multiplier is static and outlives the session, so it has to be put back for later
        // tests.
        RemoteConfig::adsMultiplier = RemoteConfig::kDefaultAdsMultiplier;
    }
}

TEST_F(AdsTest, SecondAdsManagerRemovesItsObjectButRequestsTheLoadsAgain) {
    start();
    engine::GameObject* second = scene().createObject("SecondAds");
    second->AddComponent<AdsManager>();
    run(0.5);
    EXPECT_EQ(scene().find("SecondAds"), nullptr);
    EXPECT_NE(AdsManager::Instance(), nullptr);
    // The duplicate loses its object but its start-up code still runs, so the initialisation line
    // appears twice and each of the three units gets a second load request.
    EXPECT_EQ(count("IronSource SDK Initialized"), 2u);
    EXPECT_EQ(AdMediation::loadsRequested(engine::ads::AdUnit::RewardedVideo), 2);
    EXPECT_EQ(AdMediation::loadsRequested(engine::ads::AdUnit::Interstitial), 2);
    EXPECT_EQ(AdMediation::loadsRequested(engine::ads::AdUnit::Banner), 2);
}

TEST_F(AdsTest, ApplicationKeyIsASettingAndNeverLogged) {
    start({"addOrrDpu=h7up3zljk"});
    run(0.5);
    EXPECT_TRUE(AdMediation::IsInitialized());
    EXPECT_EQ(log().find("s3cr3tkey"), std::string::npos);
    EXPECT_EQ(AdMediation::metaData().at("is_test_suite"), "enable");
    EXPECT_EQ(AdMediation::metaData().at("is_child_directed"), "false");

    start({"adsAppKey="});
    // Ten times the fixture's initialisation delay, so a false result below cannot be a start
    // still in progress.
    run(1.0);
    EXPECT_FALSE(AdMediation::IsInitialized());
    ads()->ShowRewardAds(AdsManager::AdsType::Time);
    EXPECT_TRUE(logged("IronSource Rewarded Video is not available"));
}

}  // namespace
