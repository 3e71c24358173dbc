#include "puzzle/tutorialManager.h"

#include "PuzzleFixture.h"
#include "puzzle/savedProgress.h"
#include "puzzle/tutorialMission.h"
#include "shell/main_manager.h"

namespace {

class Tutorial : public PuzzleFixture {
  protected:
    tutorialManager* tutorial() { return gm->tutorials.find("gamePlay")->get(); }
    std::string mission() {
        tutorialMission* m = gm->isTutorialActive();
        return m ? m->gameObject().name : "";
    }
    Bird* front(int b) { return branch(b)->getBirdsOnBranch().front(); }
    // A fresh level-0 board: the tutorial starts with the fourth landing and guides every move.
    void playToTheEnd() {
        settle();
        tick();
        ASSERT_TRUE(tutorial()->gameObject().activeSelf());
        EXPECT_EQ(mission(), "Welcome");
        // Nothing can be picked while a message is shown.
        tap(front(1));
        EXPECT_TRUE(tapManager::Instance()->selectedBirds.empty());
        run(3.1f);
        EXPECT_EQ(mission(), "PickFirst");
        EXPECT_TRUE(tutorial()->tutorialCanvas->activeSelf());
        EXPECT_TRUE(tutorial()->mask->gameObject().activeSelf());
        // Only the target bird can be picked.
        tap(front(0));
        EXPECT_TRUE(tapManager::Instance()->selectedBirds.empty());
        tap(front(1));
        EXPECT_EQ(mission(), "SendFirst");
        // Only the target branch takes the bird.
        tap(branch(2));
        EXPECT_EQ(tapManager::Instance()->selectedBirds.size(), 1u);
        tap(branch(0));
        EXPECT_EQ(mission(), "PickSecond");
        settle();
        EXPECT_EQ(gm->releasedBirds.size(), 3u);
        tap(front(1));
        EXPECT_EQ(mission(), "SendSecond");
        tap(branch(2));
        EXPECT_EQ(mission(), "PickLast");
        settle();
        tap(front(1));
        EXPECT_EQ(mission(), "SendLast");
        tap(branch(2));
        EXPECT_TRUE(tutorial()->isCompleted);
        EXPECT_FALSE(tutorial()->gameObject().activeSelf());
        EXPECT_FALSE(tutorial()->tutorialCanvas->activeSelf());
        EXPECT_EQ(gm->isTutorialActive(), nullptr);
        settle();
        run(1.6f);
        EXPECT_EQ(savedProgress::getActiveLevel(), 1);
    }
    // Up to the second pick, which needs the board after the first row.
    void playToPickSecond() {
        settle();
        tick();
        run(3.1f);
        tap(front(1));
        tap(branch(0));
        settle();
        ASSERT_EQ(mission(), "PickSecond");
    }
    // What main_manager::HomeButton does: the tutorial sits under the game canvas, which goes first.
    void goHome() {
        scene->find("GameCanvas")->SetActive(false);
        main_manager::OnReturnHome.raise();
    }
};

TEST_F(Tutorial, LevelZeroIsGuidedMissionByMissionToTheEnd) {
    loadBoard(true);
    start(0);
    EXPECT_FALSE(tutorial()->gameObject().activeSelf());
    playToTheEnd();
}

TEST_F(Tutorial, OtherLevelsAndACompletedTutorialStartNothing) {
    loadBoard(true);
    start(1);
    settle();
    tick();
    EXPECT_FALSE(tutorial()->gameObject().activeSelf());
    gm->ClearLevel();
    tick();
    tutorial()->isCompleted = true;
    gm->StartGame(GameMode{}, 0);
    settle();
    tick();
    EXPECT_FALSE(tutorial()->gameObject().activeSelf());
}

// Leaving a level-0 game, by going home or by the restart after a time-out, leaves nothing of the
// tutorial behind; the next level-0 board is guided from the first mission again, whatever mission
// was active.
TEST_F(Tutorial, ALevelZeroGameLeftMidwayIsGuidedAfreshNextTime) {
    enum class Leave { home, restart };
    struct Case {
        const char* name;
        Leave leave;
        bool atPickSecond;
    };
    const Case cases[] = {{"home during Welcome", Leave::home, false},
                          {"home at PickSecond", Leave::home, true},
                          {"restart at PickSecond", Leave::restart, true},
                          {"restart during Welcome", Leave::restart, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadBoard(true);
        start(0);
        if (c.atPickSecond) {
            playToPickSecond();
        } else {
            settle();
            tick();
            ASSERT_EQ(mission(), "Welcome");
        }
        if (c.leave == Leave::home) {
            goHome();
            tick();
            run(4);
            EXPECT_FALSE(tutorial()->gameObject().activeSelf());
            scene->find("GameCanvas")->SetActive(true);
            gm->OnNormalButton();
        } else {
            gm->nextLevelButtonAction();  // what the time-out popup's restart does
        }
        EXPECT_FALSE(tutorial()->gameObject().activeSelf());
        EXPECT_EQ(gm->isTutorialActive(), nullptr);
        tick();
        playToTheEnd();
        if (HasFatalFailure()) return;
        scene.reset();
        store.SetInt("activeLevel", 0);
    }
}

}  // namespace
