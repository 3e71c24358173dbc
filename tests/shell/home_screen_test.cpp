// main_manager as the home screen: level texts, the Ranked button, canvas switching, the canvas match,
// the first-run container, floating messages and the rate counter.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/savedProgress.h"

namespace {

using HomeScreen = ShellFixture;

TEST_F(HomeScreen, LevelTextsAndRankedButtonFollowTheStoredLevels) {
    struct Case {
        int normal, rankedLevel;
        const char *startText, *rankedText;
        bool rankedShown;
    };
    // A stored 0 reads as level 1 in both texts. The Ranked button depends on the normal level
    // alone: 2 hides it and 3 shows it.
    const Case cases[] = {
        {0, 3, "Level 1", "Level 3", false}, {1, 3, "Level 1", "Level 3", false}, {2, 0, "Level 2", "Level 1", false},
        {3, 3, "Level 3", "Level 3", true},  {27, 12, "Level 27", "Level 12", true},
    };
    build();
    for (const auto& c : cases) {
        store.SetInt("activeLevel", c.normal);
        store.SetInt("activeRankedLevel", c.rankedLevel);
        // Every enable and every return home apply the same rules.
        mm->gameObject().SetActive(false);
        // Switching off and on runs the enable step again, which reads the values just stored.
        mm->gameObject().SetActive(true);
        EXPECT_EQ(startText->text, c.startText) << "stored level " << c.normal;
        EXPECT_EQ(rankedText->text, c.rankedText) << "stored ranked level " << c.rankedLevel;
        EXPECT_EQ(ranked->activeSelf(), c.rankedShown) << "stored level " << c.normal;
        // Put into the wrong state first, so that only HomeButton() can have set it right.
        ranked->SetActive(!c.rankedShown);
        mm->HomeButton();
        EXPECT_EQ(ranked->activeSelf(), c.rankedShown) << "home, stored level " << c.normal;
    }
}

// Nothing is stored here, which differs from a stored 0: a missing ranked level counts as 3, a
// stored 0 shows as level 1.
TEST_F(HomeScreen, DefaultRankedLevelIsThree) {
    build();
    EXPECT_EQ(startText->text, "Level 1");
    EXPECT_EQ(rankedText->text, "Level 3");
}

TEST_F(HomeScreen, EnableStepSetsTheLoadingIndicators) {
    build();
    EXPECT_FALSE(rankedLoading->activeSelf());
    EXPECT_TRUE(ranksLoading->activeSelf());
    EXPECT_FALSE(feedLoading->activeSelf());
}

TEST_F(HomeScreen, HomeButtonSwitchesCanvasesThenTellsTheOthers) {
    build();
    // The state during a game, so that HomeButton() has something to change in both canvases.
    gameCanvas->SetActive(true);
    menuCanvas->SetActive(false);
    rankedLoading->SetActive(true);
    bool sawHome = false;
    engine::Subscription sub(main_manager::OnReturnHome, [&] {
        // Looks at the objects from inside the event: the flag stays false if the event is raised
        // before the canvases and the spinner are switched, or not at all.
        sawHome = menuCanvas->activeSelf() && !gameCanvas->activeSelf() && !ranksLoading->activeSelf();
    });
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
    // Height over width is compared with 1.777: 1920 / 1080 = 1.778 gives 0, 1900 / 1080 = 1.759
    // gives 1.
    const Case cases[] = {{1080, 1920, 0}, {1080, 1900, 1}, {540, 1170, 0}, {1536, 2048, 1}, {1080, 2340, 0}};
    build();
    for (const auto& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        mm->SetCanvasMatchRatio();
        for (auto* scaler : scene.FindObjectsOfType<engine::CanvasScaler>(true))
            EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
        // Checked through its own pointer too, since the loop proves nothing about a scaler that
        // the search leaves out.
        EXPECT_EQ(hiddenScaler->matchWidthOrHeight, c.match) << "scalers of switched-off canvases too";
    }
    EXPECT_EQ(main_manager::matchForRatio(1.777f), 0.0f) << "exactly 1.777 matches the width";
    EXPECT_EQ(main_manager::matchForRatio(1.7769f), 1.0f);
}

TEST_F(HomeScreen, FirstRunContainerShowsUntilNameAndIdAreStored) {
    struct Case {
        const char *name, *id;
        bool shown;
    };
    const Case cases[] = {{"", "", true}, {"Robin", "", true}, {"", "u1", true}, {"Robin", "u1", false}};
    for (const auto& c : cases) {
        // Stored before build(), because the home screen reads them while it is created.
        store.SetString("userName", c.name);
        store.SetString("userID", c.id);
        build();
        EXPECT_EQ(firstRun->activeSelf(), c.shown) << "name '" << c.name << "' id '" << c.id << "'";
        EXPECT_EQ(nameText->text, c.name);
        // Clears the scene so that the next case builds a new home screen from its own stored
        // values; the tick gives the destroyed objects a frame to go.
        for (auto& root : scene.roots()) scene.Destroy(root.get());
        scene.tick(kFrame);
    }
}

TEST_F(HomeScreen, FloatingMessageIsAShownCloneAtThePosition) {
    build();
    engine::GameObject* tpl = &mm->m_popupMessage->gameObject();
    // 1170 is the screen height from SetUp(), so y is about -354.5.
    engine::GameObject* msg = mm->initPopupMessage("Connection Error!", {0, 1170 / -3.3f});
    ASSERT_NE(msg, tpl);
    EXPECT_TRUE(msg->activeSelf());
    EXPECT_EQ(msg->parent(), tpl->parent());
    EXPECT_EQ(msg->GetComponent<popupMessage>()->desc->text, "Connection Error!");
    // object() gives the template a RectTransform, and the clone must have one too, or there is no
    // anchored position to read.
    auto* rect = dynamic_cast<engine::RectTransform*>(&msg->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 1170 / -3.3f);
    // The text goes to the clone alone; the template stays hidden and blank for the next message.
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_EQ(mm->m_popupMessage->desc->text, "");
    run(10);
    EXPECT_TRUE(msg->activeSelf()) << "nothing here removes a message";
}

TEST_F(HomeScreen, RateCountsUp) {
    build();
    EXPECT_FALSE(savedProgress::isRatePressed());
    // Two presses store 2, so the entry is a counter and isRatePressed() must accept values above
    // 1.
    mm->ratePressed();
    mm->ratePressed();
    EXPECT_EQ(store.GetInt("isRatePressed"), 2);
    EXPECT_TRUE(savedProgress::isRatePressed());
}

}  // namespace
