// The in-game frame: bottom bars, camera framing, the pause popup, and the loading indicator.
#include "shell/ui_manager.h"

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/math/Camera.h"
#include "platform/ui/Animator.h"
#include "puzzle/gameManager.h"
#include "shell/LoadingHUD.h"
#include "shell/pauseManager.h"

namespace {

// Builds the smallest scene the frame needs: a tagged main camera, the game manager, both bars,
// and a pause popup under the same canvas. The popup hangs below the canvas so that tests can hide
// it either directly or through its parent.
class GameFrame : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        scene.beginBuild();
        camera = object("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        game = object("GameManager")->AddComponent<gameManager>();
        engine::GameObject* canvas = object("GameCanvas");
        bottomBar = object("BottomBar", canvas, false);
        ipadBar = object("IPadBottomBar", canvas, false);
        pausePopup = object("PausePopup", canvas);
        pause = pausePopup->AddComponent<pauseManager>();
        shine = object("Shine", pausePopup)->AddComponent<engine::Animator>();
        pause->shineRateEffect = shine;
        ui = object("UIManager")->AddComponent<ui_manager>();
        ui->bottomBar = bottomBar;
        ui->ipadBottomBar = ipadBar;
        // Has to be set before endBuild(), because the first test expects the popup to be hidden
        // already when SetUp returns.
        ui->pauseCanvas = pausePopup;
        scene.endBuild();
    }
    engine::GameObject *camera, *bottomBar, *ipadBar, *pausePopup;
    gameManager* game;
    pauseManager* pause;
    engine::Animator* shine;
    ui_manager* ui;
};

TEST_F(GameFrame, EnableStepHidesThePausePopupAndSetsTheInstance) {
    EXPECT_FALSE(pausePopup->activeSelf());
    EXPECT_EQ(ui_manager::Instance(), ui);
}

TEST_F(GameFrame, BottomBarByModeAndStoredLevel) {
    struct Case {
        GameMode::GameType type;
        int level;
        bool shown;
    };
    // In normal mode the bar appears from level 3 on, so 2 and 3 sit on either side of the limit.
    // The ranked rows repeat levels that show it in normal mode, to prove that the mode wins over
    // the level.
    const Case cases[] = {{GameMode::GameType::normal, 0, false}, {GameMode::GameType::normal, 1, false},
                          {GameMode::GameType::normal, 2, false}, {GameMode::GameType::normal, 3, true},
                          {GameMode::GameType::normal, 40, true}, {GameMode::GameType::ranked, 3, false},
                          {GameMode::GameType::ranked, 40, false}};
    for (const auto& c : cases) {
        GameMode mode;
        mode.gameType = c.type;
        game->ActiveGameMode = mode;
        store.SetInt("activeLevel", c.level);
        // Starts the bar in the opposite state, so a SetBottomBar() that did nothing would fail
        // every row. For normal level 3 it begins hidden and has to be shown.
        bottomBar->SetActive(!c.shown);
        ui->SetBottomBar();
        EXPECT_EQ(bottomBar->activeSelf(), c.shown)
            << "level " << c.level << (mode.isRanked() ? " ranked" : "");
    }
}

TEST_F(GameFrame, BarOperationsCombine) {
    ui->activateIPadBottomBar();
    EXPECT_TRUE(ipadBar->activeSelf());
    EXPECT_FALSE(bottomBar->activeSelf());
    ui->showBottomBar();
    EXPECT_TRUE(ipadBar->activeSelf()) << "the tall-screen bar keeps its state";
    EXPECT_TRUE(bottomBar->activeSelf());
    ui->hideBottomBar();
    EXPECT_FALSE(ipadBar->activeSelf());
    EXPECT_FALSE(bottomBar->activeSelf());
    // The tall-screen bar is switched on again first, so its being off at the end must come from
    // SetBottomBar() at stored level 2.
    ui->activateIPadBottomBar();
    store.SetInt("activeLevel", 2);
    ui->SetBottomBar();
    EXPECT_FALSE(ipadBar->activeSelf());
}

TEST_F(GameFrame, PopupsThatCoverTheBoard) {
    engine::GameObject* canvas = pausePopup->parent();
    ui->timeEndPopUp = object("TimeUpPopup", canvas, false);
    ui->rankedTimeEndPopUp = object("RankedTimeUpPopup", canvas, false);
    ui->gameCompletePopUp = object("ResultsPopup", canvas, false);
    ui->tutorialComplete = object("TutorialCompletePopup", canvas, false);
    ui->noInternet = object("NoInternet", canvas, false);
    EXPECT_FALSE(ui->popupCoversBoard());
    // One popup is tried at a time and closed at the end of its round, so a positive answer can
    // come only from that popup. Hiding the canvas leaves the popup's own flag on, which shows
    // that the answer depends on the whole parent chain.
    for (engine::GameObject* popup : {pausePopup, ui->timeEndPopUp.get(), ui->rankedTimeEndPopUp.get(),
                                      ui->gameCompletePopUp.get(), ui->tutorialComplete.get()}) {
        popup->SetActive(true);
        EXPECT_TRUE(ui->popupCoversBoard()) << popup->name;
        canvas->SetActive(false);
        EXPECT_FALSE(ui->popupCoversBoard()) << popup->name << " under a hidden canvas";
        canvas->SetActive(true);
        popup->SetActive(false);
    }
    bottomBar->SetActive(true);
    ui->noInternet->SetActive(true);
    EXPECT_FALSE(ui->popupCoversBoard()) << "bars and panels over part of the screen leave the board";
}

TEST_F(GameFrame, CameraDepthGrowsWithTheScreensHeight) {
    struct Case {
        int width, height;
        float depth;
    };
    // The depth follows height divided by width, not pixels: 2340/1080 and 1170/540 are both about
    // 2.167 and both give 61.54. The three ratios 1.333, 1.778 and 2.167 lie on a straight line,
    // rising about 17.64 in depth per unit of ratio.
    const Case cases[] = {
        {1080, 1920, 54.68f}, {1080, 2340, 61.54f}, {1536, 2048, 46.84f}, {540, 1170, 61.54f}};
    for (const auto& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        // Turned afresh in each round, so a fit that reset the rotation would show up in the last
        // check.
        camera->transform().setRotation(engine::Quaternion::Euler(0, 180, 0));
        ui->fitCameraToScreen();
        engine::Vector3 p = camera->transform().position();
        EXPECT_NEAR(p.x, 27.95f, 1e-4f);
        EXPECT_NEAR(p.y, 19.61f, 1e-4f);
        EXPECT_NEAR(p.z, c.depth, 0.01f) << c.width << "x" << c.height;
        EXPECT_NEAR(camera->transform().eulerAngles().y, 180, 1e-3f) << "the rotation is left alone";
    }
}

TEST_F(GameFrame, PausePopupStopsTheCountdownWhileShown) {
    // The countdown must be running first, otherwise its absence after the popup opens would prove
    // nothing.
    game->resumeTimer();
    ASSERT_TRUE(game->IsInvoking("updateTime"));
    pausePopup->SetActive(true);
    EXPECT_FALSE(game->IsInvoking("updateTime"));
    EXPECT_FALSE(game->isGameRunning());
    EXPECT_TRUE(shine->gameObject().activeSelf()) << "the shine stays until the player has rated";
    pause->tryVostrel();
    EXPECT_TRUE(pausePopup->activeSelf()) << "the other-game link keeps the popup";
    EXPECT_FALSE(game->isGameRunning());
    // Unlike the link above, this closes the popup, and the closing brings back both the countdown
    // and the running state.
    pause->continuePressed();
    EXPECT_FALSE(pausePopup->activeSelf());
    EXPECT_TRUE(game->IsInvoking("updateTime"));
    EXPECT_TRUE(game->isGameRunning());
}

TEST_F(GameFrame, HidingTheCanvasAboveResumesAndRatedPlayersSeeNoShine) {
    // Stored before the popup opens, because the shine is expected to be off as soon as it is
    // shown.
    store.SetInt("isRatePressed", 1);
    pausePopup->SetActive(true);
    EXPECT_FALSE(shine->gameObject().activeSelf());
    // Only the parent is switched off here and continuePressed() is never called, so the countdown
    // has to resume from the popup becoming inactive in the scene.
    pausePopup->parent()->SetActive(false);
    EXPECT_TRUE(game->IsInvoking("updateTime"));
}

// Builds the indicator with both of its parts visible and a text of its own, so that hiding them
// and resetting the text at start are changes a test can see.
class LoadingIndicator : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        scene.beginBuild();
        engine::GameObject* o = object("LoadingHUD");
        stack = object("VerStack", o);
        bg = object("Bg", o);
        status = label("StatusText", stack);
        status->text = "Loading";
        hud = o->AddComponent<LoadingHUD>();
        hud->VerStack = stack;
        hud->bg = bg;
        hud->statusText = status;
        scene.endBuild();
    }
    engine::GameObject *stack, *bg;
    engine::Text* status;
    LoadingHUD* hud;
};

TEST_F(LoadingIndicator, HiddenAtStartAndClosesItselfOnTheFirstTimeout) {
    EXPECT_EQ(LoadingHUD::Instance(), hud);
    EXPECT_FALSE(stack->activeSelf());
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_EQ(status->text, "Processing...");
    hud->ShowHUD(2);
    hud->UpdateStatusText("Signing in");
    run(1);
    // The first call is due to close at 2 s, and a restarted timer would close at 1 + 2 = 3 s. The
    // check at 1 + 1.05 = 2.05 s falls between the two and tells them apart.
    hud->ShowHUD(2);  // does not extend the first
    EXPECT_TRUE(stack->activeSelf());
    run(1.05f);
    EXPECT_FALSE(stack->activeSelf());
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_EQ(status->text, "Processing...");
}

TEST_F(LoadingIndicator, SwitchingOffDropsThePendingClose) {
    hud->ShowHUD(1);
    // Switching off drops the close that was due after 1 s and switching on doesn't schedule it
    // again, so the stack is still up after 2 s.
    hud->gameObject().SetActive(false);
    hud->gameObject().SetActive(true);
    run(2);
    EXPECT_TRUE(stack->activeSelf());
}

}  // namespace
