/*
 * Covers main_manager from its static helpers up to the running home screen. The date table needs
 * no scene; the MainManagerScene tests get a built home screen from SetUp() and tick it to drain
 * the queue or finish a vibration; the HomeScreen tests call build() themselves, so they can fill
 * the store first. Queue, events and log capture are static and shared between tests: the fixture
 * empties the queue, and a test that turns log capture on turns it off again at its end.
 */
#include "shell/main_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/savedProgress.h"
#include "server/RestAPI.h"

namespace {

using namespace std::chrono;

TEST(main_manager_GetPrettyDate, AgeTable) {
    struct Case {
        seconds age;
        std::optional<std::string> text;
    };
    constexpr long long D = 86400, H = 3600;
    // Ages are cut to whole units, so 119 s is still 1 minute and 6 days 23 hours still 6 days.
    // Weeks are rounded up from whole days instead: 8 days give 2 and 30 days give 5, as 30 / 7 =
    // 4.3. From 31 days on there is no text.
    const std::vector<Case> cases = {
        {seconds(0), "just now"},
        {seconds(59), "just now"},
        {seconds(60), "1 minute ago"},
        {seconds(119), "1 minute ago"},
        {seconds(120), "2 minutes ago"},
        {seconds(3599), "59 minutes ago"},
        {seconds(3600), "1 hour ago"},
        {seconds(7199), "1 hour ago"},
        {seconds(7200), "2 hours ago"},
        {seconds(23 * H + 59 * 60 + 59), "23 hours ago"},
        {seconds(D), "yesterday"},
        {seconds(D + 23 * H), "yesterday"},
        {seconds(2 * D), "2 days ago"},
        {seconds(6 * D + 23 * H), "6 days ago"},
        {seconds(7 * D), "1 weeks ago"},
        {seconds(8 * D), "2 weeks ago"},
        {seconds(30 * D + 23 * H), "5 weeks ago"},
        {seconds(31 * D), std::nullopt},
        // In the future: under a day reads as just now, a day or more gives nothing.
        {seconds(-5), "just now"},
        {seconds(-(D - 1)), "just now"},
        {seconds(-D), std::nullopt},
    };
    // A constant moment passed in as the present keeps the second limits exact; with the real
    // clock, an age of 59 s could tip over to 60.
    const auto now = system_clock::time_point(seconds(1'800'000'000));
    for (const auto& c : cases) {
        EXPECT_EQ(main_manager::GetPrettyDate(now - c.age, now), c.text) << "age " << c.age.count() << " s";
    }
}

// Builds the home screen with nothing stored, so a test here starts without a user name or id.
class MainManagerScene : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        build();
        manager_ = mm;
    }
    main_manager* manager_ = nullptr;
};

TEST_F(MainManagerScene, InstanceAndUserId) {
    EXPECT_EQ(main_manager::Instance(), manager_);
    EXPECT_EQ(main_manager::userID(), "");
    // Stored after build(), so userID() has to read the store at each call and not keep a copy.
    store.SetString("userID", "abc123");
    EXPECT_EQ(main_manager::userID(), "abc123");
}

TEST_F(MainManagerScene, DrainRunsActionsQueuedFromAnotherThreadDuringTheDrain) {
    std::vector<int> ran;
    main_manager::RunOnMainThread.push([&] {
        ran.push_back(1);
        // Pushes from a second thread while the drain is running this action, and waits for it. If
        // the drain held the queue's lock during an action, the push would block and join() would
        // never return.
        std::thread t([&] { main_manager::RunOnMainThread.push([&] { ran.push_back(2); }); });
        t.join();
    });
    scene.tick(1.0f / 30);
    // The second action was queued before the first one returned, so the same drain still finds
    // and runs it.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // Queued after this frame's drain: runs in the next frame.
    std::thread t([&] { main_manager::RunOnMainThread.push([&] { ran.push_back(3); }); });
    t.join();
    // Queuing alone runs nothing; the action waits for the next tick.
    EXPECT_EQ(ran.size(), 2u);
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainManagerScene, ThrowingActionIsLoggedAndTheRestWaitForTheNextFrame) {
    engine::Log::setCapture(true);
    // Drops text captured earlier, so that the search below finds only what this test logs.
    engine::Log::clearCaptured();
    std::vector<int> ran;
    main_manager::RunOnMainThread.push([&] { ran.push_back(1); });
    main_manager::RunOnMainThread.push([] { throw std::runtime_error("bad payload"); });
    // An empty action must not stop the queue: the last action still runs in the same tick that
    // gets past this one.
    main_manager::RunOnMainThread.push(nullptr);
    main_manager::RunOnMainThread.push([&] { ran.push_back(3); });
    scene.tick(1.0f / 30);
    // The exception does not leave tick(), but it ends the drain for this frame, so the last
    // action has not run yet.
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_NE(engine::Log::captured().find("bad payload"), std::string::npos);
    scene.tick(1.0f / 30);
    // The throwing action was taken off the queue before it ran; otherwise it would throw again
    // here and block the last one.
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    engine::Log::setCapture(false);
}

TEST_F(MainManagerScene, NoDrainWhileTheObjectIsSwitchedOff) {
    int ran = 0;
    manager_->gameObject().SetActive(false);
    // Pushing works while the object is off. The action is kept, not dropped, and runs in the
    // first tick after the object is on again.
    main_manager::RunOnMainThread.push([&] { ++ran; });
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, 0);
    manager_->gameObject().SetActive(true);
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, 1);
}

TEST_F(MainManagerScene, VibrationPulseLogsAroundATenthOfASecond) {
    engine::Log::setCapture(true);
    engine::Log::clearCaptured();
    manager_->TriggerVibration();
    EXPECT_NE(engine::Log::captured().find("Vibration has Started"), std::string::npos);
    // The start is logged during the call itself, the end only after time has passed.
    EXPECT_EQ(engine::Log::captured().find("Vibration has Ended"), std::string::npos);
    // Four frames are 0.133 s. Three would be 0.1 s, right on the limit, where float rounding
    // could decide the result.
    for (int i = 0; i < 4; ++i) scene.tick(1.0f / 30);
    EXPECT_NE(engine::Log::captured().find("Vibration has Ended"), std::string::npos);
    engine::Log::setCapture(false);
}

}  // namespace

// main_manager as the home screen: level texts, the Ranked button, canvas switching, the canvas match,
// the first-run container, floating messages and the rate counter.
namespace {

using HomeScreen = ShellFixture;

TEST_F(HomeScreen, LevelTextsAndRankedButtonFollowTheStoredLevels) {
    struct Case {
        int normal, rankedLevel;
        const char *startText, *rankedText;
        bool rankedShown;
    };
    const Case cases[] = {
        {0, 3, "Level 1", "Level 3", false},    {1, 3, "Level 1", "Level 3", false},
        {2, 0, "Level 2", "Level 1", false},    {3, 3, "Level 3", "Level 3", true},
        {27, 12, "Level 27", "Level 12", true},
    };
    build();
    // All cases share one scene, so each must overwrite what the case before left in the texts and
    // the button.
    for (const auto& c : cases) {
        store.SetInt("activeLevel", c.normal);
        store.SetInt("activeRankedLevel", c.rankedLevel);
        // Every enable and every return home apply the same rules.
        mm->gameObject().SetActive(false);
        mm->gameObject().SetActive(true);
        EXPECT_EQ(startText->text, c.startText) << "stored level " << c.normal;
        EXPECT_EQ(rankedText->text, c.rankedText) << "stored ranked level " << c.rankedLevel;
        EXPECT_EQ(ranked->activeSelf(), c.rankedShown) << "stored level " << c.normal;
        // Turned the wrong way round, so a HomeButton() that left the button alone would fail the
        // check below.
        ranked->SetActive(!c.rankedShown);
        mm->HomeButton();
        EXPECT_EQ(ranked->activeSelf(), c.rankedShown) << "home, stored level " << c.normal;
    }
}

TEST_F(HomeScreen, DefaultRankedLevelIsThree) {
    build();
    EXPECT_EQ(startText->text, "Level 1");
    EXPECT_EQ(rankedText->text, "Level 3");
}

// The leaderboard spins only while its fetch can be under way: that needs a registered player.
TEST_F(HomeScreen, EnableStepSetsTheLoadingIndicators) {
    struct Case {
        const char *name, *id;
        bool ranksSpin;
    };
    build();
    // An id is needed as well as a name: with "Ann" but no id the spinner stays off.
    for (const Case& c : {Case{"Ann", "id-1", true}, Case{"", "", false}, Case{"Ann", "", false}}) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.id);
        store.SetString("userName", c.name);
        store.SetString("userID", c.id);
        // Switched on first, since it would otherwise still be off from the case before and prove
        // nothing.
        rankedLoading->SetActive(true);
        mm->gameObject().SetActive(false);
        // The enable step reads name and id, so both are stored before the object comes back on.
        mm->gameObject().SetActive(true);
        EXPECT_FALSE(rankedLoading->activeSelf());
        EXPECT_EQ(ranksLoading->activeSelf(), c.ranksSpin);
        EXPECT_FALSE(feedLoading->activeSelf());
    }
}

TEST_F(HomeScreen, AFailedLeaderboardFetchStopsItsSpinner) {
    // The player has to be registered before build(), or the spinner would not be running when the
    // error arrives.
    store.SetString("userName", "Ann");
    store.SetString("userID", "id-1");
    build();
    ASSERT_TRUE(ranksLoading->activeSelf());
    // Raised by hand in place of a real request; main_manager listens to the event and switches
    // the spinner off.
    RestAPI::OnRankError.raise();
    EXPECT_FALSE(ranksLoading->activeSelf());
    // A later success must not start the spinner again.
    RestAPI::OnRankUpdated.raise();
    EXPECT_FALSE(ranksLoading->activeSelf());
}

TEST_F(HomeScreen, HomeButtonSwitchesCanvasesThenTellsTheOthers) {
    build();
    // A game in progress: without this, the home canvas would already be showing and the switch
    // would not be tested.
    gameCanvas->SetActive(true);
    menuCanvas->SetActive(false);
    rankedLoading->SetActive(true);
    bool sawHome = false;
    engine::Subscription sub(main_manager::OnReturnHome, [&] {
        sawHome = menuCanvas->activeSelf() && !gameCanvas->activeSelf() && !ranksLoading->activeSelf();
    });
    // Listeners run inside this call, after the canvases have changed, so they can rely on the
    // home canvas being active.
    mm->HomeButton();
    EXPECT_TRUE(sawHome);
    EXPECT_FALSE(rankedLoading->activeSelf());
    EXPECT_FALSE(ranksLoading->activeSelf());
}

TEST_F(HomeScreen, CanvasMatchFollowsTheScreenShape) {
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {{1080, 1920, 0}, {1080, 1900, 1}, {540, 1170, 0}, {1536, 2048, 1}, {1080, 2340, 0}};
    build();
    for (const auto& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        mm->SetCanvasMatchRatio();
        // The argument makes the search include switched-off objects, such as the scaler on the
        // game canvas.
        for (auto* scaler : scene.FindObjectsOfType<engine::CanvasScaler>(true))
            EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
        EXPECT_EQ(hiddenScaler->matchWidthOrHeight, c.match) << "scalers of switched-off canvases too";
    }
    // The limit itself belongs to the tall screens: 1.777 gives 0, and anything just below it
    // gives 1.
    EXPECT_EQ(main_manager::matchForRatio(1.777f), 0.0f) << "exactly 1.777 matches the width";
    EXPECT_EQ(main_manager::matchForRatio(1.7769f), 1.0f);
}

TEST_F(HomeScreen, FirstRunContainerShowsUntilNameAndIdAreStored) {
    struct Case {
        const char *name, *id;
        bool shown;
    };
    // Either value missing keeps the container open; it closes only when both are there.
    const Case cases[] = {{"", "", true}, {"Robin", "", true}, {"", "u1", true}, {"Robin", "u1", false}};
    for (const auto& c : cases) {
        store.SetString("userName", c.name);
        store.SetString("userID", c.id);
        build();
        EXPECT_EQ(firstRun->activeSelf(), c.shown) << "name '" << c.name << "' id '" << c.id << "'";
        EXPECT_EQ(nameText->text, c.name);
        // Without this, the next build() would add a second home screen beside the old one.
        for (auto& root : scene.roots()) scene.Destroy(root.get());
        scene.tick(kFrame);
    }
}

TEST_F(HomeScreen, FloatingMessageIsAShownCloneAtThePosition) {
    build();
    engine::GameObject* tpl = &mm->m_popupMessage->gameObject();
    engine::GameObject* msg = mm->initPopupMessage("Connection Error!", {0, 1170 / -3.3f});
    // A new object is required, because showing the template itself would leave nothing hidden to
    // clone for the next message.
    ASSERT_NE(msg, tpl);
    EXPECT_TRUE(msg->activeSelf());
    EXPECT_EQ(msg->parent(), tpl->parent());
    EXPECT_EQ(msg->GetComponent<popupMessage>()->desc->text, "Connection Error!");
    auto* rect = dynamic_cast<engine::RectTransform*>(&msg->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 1170 / -3.3f);
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_EQ(mm->m_popupMessage->desc->text, "");
    // Ten seconds are 300 frames, enough for a timed removal to show if there were one.
    run(10);
    EXPECT_TRUE(msg->activeSelf()) << "nothing here removes a message";
}

TEST_F(HomeScreen, RateCountsUp) {
    build();
    // No entry is stored yet, and a missing count reads as not pressed.
    EXPECT_FALSE(savedProgress::isRatePressed());
    mm->ratePressed();
    mm->ratePressed();
    EXPECT_EQ(store.GetInt("isRatePressed"), 2);
    EXPECT_TRUE(savedProgress::isRatePressed());
}

}  // namespace
