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
};

TEST_F(Tutorial, LevelZeroIsGuidedMissionByMissionToTheEnd) {
    loadBoard(true);
    start(0);
    EXPECT_FALSE(tutorial()->gameObject().activeSelf());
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

TEST_F(Tutorial, GoingHomeDropsTheMissionButAShownMessageStillEnds) {
    loadBoard(true);
    start(0);
    settle();
    tick();
    ASSERT_EQ(mission(), "Welcome");
    main_manager::OnReturnHome.raise();
    EXPECT_EQ(gm->isTutorialActive(), nullptr);
    run(3.1f);
    EXPECT_EQ(mission(), "PickFirst");  // the message's own timer went on
}

}  // namespace
