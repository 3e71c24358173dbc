// The analytics of a whole session, call by call: a normal game at level 3 that boosts three times,
// rates, opens the other game, times out, takes the time boost from the time-out popup, completes and
// goes home; then a ranked game, whose boost and fail events carry the stored normal level.
#include <fstream>

#include "GameFixture.h"
#include "platform/sdk/ads/AdMediation.h"
#include "platform/sdk/analytics/Analytics.h"
#include "puzzle/Bird.h"
#include "puzzle/gameManager.h"
#include "shell/main_manager.h"

using nlohmann::json;

namespace {

// These builders give the complete record of a call. Comparison is exact, so an additional or
// missing field in a sent call fails the test.
json design(const std::string& name) {
    return {{"sdk", "progression"}, {"call", "design"}, {"event", name}};
}
json progression(const char* status, const std::string& level) {
    return {{"sdk", "progression"}, {"call", "progression"}, {"status", status}, {"progression", level}};
}
// ranked is text, "true" or "false", not a JSON boolean, and the two would not compare equal. The
// order of the parameters counts as well, since they form an array.
json levelEvent(const char* name, int level, const char* ranked) {
    return {{"sdk", "events"},
            {"call", "event"},
            {"name", name},
            {"params", json::array({{{"name", "levelNO"}, {"value", level}},
                                    {{"name", "isRanked"}, {"value", ranked}}})}};
}
json button(const char* name) {
    return {{"sdk", "events"},
            {"call", "event"},
            {"name", "button_pressed"},
            {"params", json::array({{{"name", "buttonName"}, {"value", name}}})}};
}

class AnalyticsTest : public GameFixture {
  protected:
    gameManager* gm() { return gameManager::Instance(); }
    std::string boostButton(const std::string& name) {
        for (const char* bar : {"GameCanvas/BottomBar", "GameCanvas/IPadBottomBar"}) {
            engine::GameObject* o = scene().find(std::string(bar) + "/Buttons/" + name);
            if (o && o->activeInHierarchy()) return o->path();
        }
        return "";
    }
    void closeAd() {
        ASSERT_TRUE(runUntil([] { return engine::ads::AdMediation::CanCloseAd(); }, 5));
        ASSERT_EQ(press("AdCanvas/Panel/CloseButton"), "");
        run(0.2);
    }
    void boost(const std::string& name) {
        ASSERT_EQ(press(boostButton(name)), "");
        run(0.2);
        closeAd();
        // The next boost needs a loaded video. Without this wait it could be refused, and a
        // refused time boost sends no design event.
        ASSERT_TRUE(runUntil([] { return engine::ads::AdMediation::IsRewardedVideoAvailable(); }, 3));
    }
    std::vector<json> calls() { return engine::AnalyticsRecord::calls(); }
};

TEST_F(AnalyticsTest, SessionSendsEveryCatalogueEventOnceAtItsMoment) {
    start({"adsFillRate=1"}, {"activeLevel=3"});
    run(0.5);
    ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
    run(0.2);
    // The order of these calls is the order of the expected list below, so moving a step means
    // moving its entries too.
    boost("ShuffleButton");
    boost("AddBranchButton");
    boost("AddTimeButton");

    ASSERT_EQ(press("GameCanvas/TopBar/PauseButton"), "");
    run(0.1);
    // The rate and other-game buttons add one design event each. Opening the pause popup and
    // continuing add none, which the exact list also proves.
    ASSERT_EQ(press("GameCanvas/PausePopup/Panel/RateButton"), "");
    ASSERT_EQ(press("GameCanvas/PausePopup/Panel/OtherGameButton"), "");
    ASSERT_EQ(press("GameCanvas/PausePopup/Panel/ContinueButton"), "");
    run(0.1);

    // Running from 2 to zero sends the time-out design event and then the Fail progression.
    gm()->time = 2;
    run(2.5);
    ASSERT_TRUE(gm()->_isGamePaused);
    ASSERT_EQ(press("GameCanvas/TimeUpPopup/Panel/AddTimeButton"), "");
    run(0.2);
    // closeAd is enough here, as no later step needs another video.
    closeAd();

    // Every bird released: the completion follows 1.5 seconds later.
    std::vector<engine::Ref<Bird>> birds = gm()->birds;
    for (auto& b : birds) gm()->addReleasedBird(b.get());
    run(2.0);
    // The score depends on how many ticks have passed, so it is read back from the record. It
    // stays -1 when no Complete call was sent, and the check for a positive score then fails.
    int scoreTime = -1;
    for (auto& c : calls())
        if (c.value("status", "") == "Complete") scoreTime = c.value("score", -1);
    main_manager::Instance()->HomeButton();
    run(0.5);

    const std::vector<json> expected = {
        {{"sdk", "progression"}, {"call", "initialize"}},
        progression("Start", "3"),
        levelEvent("game_start", 3, "false"),
        button("ShuffleBranch"),
        design("shuffleClicked:3"),
        button("AddBranch"),
        design("addBranchClicked:3"),
        button("Extra45SecTime"),
        design("addTime:3"),
        design("ratePressed:3"),
        design("tryVostrelPressed:3"),
        design("showTimeEndPopUp:3"),
        progression("Fail", "3"),
        button("Extra45SecTime"),
        design("addTime:3"),
        [&] {
            // The score is added to the plain progression inside a lambda called on the spot,
            // which keeps the entry in its place in the list.
            json j = progression("Complete", "3");
            j["score"] = scoreTime;
            return j;
        }(),
        levelEvent("level_completed", 3, "false"),
    };
    std::vector<json> got = calls();
    // Fatal, because the loop below indexes both lists by the same counter. On failure the whole
    // record is printed.
    ASSERT_EQ(got.size(), expected.size()) << json(got).dump(1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "call " << i;
    EXPECT_GT(scoreTime, 0);

    // The same lines, one JSON object each, in analytics.jsonl of the data directory.
    std::ifstream in(dataDir / "analytics.jsonl");
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    // Compares order as well as content. The data directory is new for each test, so the file
    // holds this session alone.
    EXPECT_EQ(lines, got);
}

TEST_F(AnalyticsTest, RankedGameSendsTheStoredNormalLevelExceptForTheTimeOut) {
    // Slow loads: after the first video no other is ready in time.
    start({"adsLoadSeconds=0.4"}, {"activeLevel=4", "activeRankedLevel=7"});
    run(0.5);
    GameMode ranked;
    ranked.gameType = GameMode::GameType::ranked;
    // With -1 the level comes from the store: the ranked game runs at 7, while the stored normal
    // level is 4.
    gm()->StartGame(ranked, -1);
    run(0.2);
    gm()->addBranchClicked();
    // This second click comes while the first video is being shown, so it opens no ad of its own.
    gm()->shuffleClicked();
    run(0.2);
    // closeAd runs on for 0.2 s after the close, less than the 0.4 s a load takes, so
    // AddTimeClicked below finds no video.
    closeAd();
    // Drops the start and boost calls, so the expected list holds only what follows.
    engine::AnalyticsRecord::reset();
    gm()->AddTimeClicked();  // no video yet: only the button event
    gm()->time = 1;
    run(1.5);
    EXPECT_EQ(gm()->time, 0) << log();

    // The two time-out calls differ on purpose: the design event names the ranked level 7, the
    // Fail progression the stored normal level 4.
    const std::vector<json> expected = {button("Extra45SecTime"), design("showTimeEndPopUp:7"),
                                        progression("Fail", "4")};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(logged("IronSource Rewarded Video is not available"));
}

TEST_F(AnalyticsTest, RankedBoostsCarryTheStoredNormalLevel) {
    start({}, {"activeLevel=4", "activeRankedLevel=7"});
    run(0.5);
    GameMode ranked;
    ranked.gameType = GameMode::GameType::ranked;
    gm()->StartGame(ranked, -1);
    run(0.2);
    std::vector<json> started = calls();
    // Fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back(), levelEvent("game_start", 7, "true"));
    engine::AnalyticsRecord::reset();
    gm()->addBranchClicked();
    run(0.2);
    closeAd();
    gm()->shuffleClicked();  // a video is still loading: nothing shows
    // Unlike the time boost, a shuffle click sends its design event even when no video is shown.
    // Both design events name level 4 although the game is at 7.
    std::vector<json> expected = {button("AddBranch"), design("addBranchClicked:4"), button("ShuffleBranch"),
                                  design("shuffleClicked:4")};
    EXPECT_EQ(calls(), expected);
}

}  // namespace
