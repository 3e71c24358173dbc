/*
 * Frames the main camera and switches the game screen's bars and popups on request. Awake runs
 * fitCameraToScreen, which also registers the instance, and OnEnable hides the pause canvas so
 * that the screen does not open with it showing. SetBottomBar chooses between the hide and show
 * helpers from the game mode and the stored level.
 */
#include "shell/ui_manager.h"

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/ui/Text.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"
#include "ranked/RankedFinishManager.h"

void ui_manager::fields(engine::FieldVisitor& v) {
    v.field("branchButton", branchButton);
    v.field("shuffleButton", shuffleButton);
    v.field("adImageBranch", adImageBranch);
    v.field("adImageShuffle", adImageShuffle);
    v.field("ipadBottomBar", ipadBottomBar);
    v.field("bottomBar", bottomBar);
    v.field("pauseCanvas", pauseCanvas);
    v.field("noInternet", noInternet);
    v.field("levelText", levelText);
    v.field("rankedTimerText", rankedTimerText);
    v.field("tutorialComplete", tutorialComplete);
    v.field("gameCanvas", gameCanvas);
    v.field("scoreEffect", scoreEffect);
    v.field("gameCompletePopUp", gameCompletePopUp);
    v.field("rankedGameCompletePopUp", rankedGameCompletePopUp);
    v.field("timeEndPopUp", timeEndPopUp);
    v.field("rankedTimeEndPopUp", rankedTimeEndPopUp);
    v.method("showNoInternet", [this] { showNoInternet(); });
}

void ui_manager::OnEnable() {
    pauseCanvas->SetActive(false);
}

// Linear in the ratio: 1.777 gives 54.67, 540 by 1170 (2.167) about 61.5, and 768 by 1024 (1.333)
// about 46.8.
float ui_manager::cameraDepthForRatio(float ratio) {
    return (ratio - 1.777f) * 17.64f + 54.67f;
}

void ui_manager::fitCameraToScreen() {
    _instance = this;
    float ratio = float(engine::Screen::height) / float(engine::Screen::width);
    engine::Log::info("deviceRatio" + engine::fmt::General(ratio));
    if (engine::Camera* cam = engine::Camera::main())
        cam->transform().setPosition({27.95f, 19.61f, cameraDepthForRatio(ratio)});
}

void ui_manager::SetBottomBar() {
    gameManager* game = gameManager::Instance();
    // A missing game or mode counts as unranked, so then only the stored level decides: levels 1
    // and 2 hide the bar, level 3 shows it.
    if ((game && game->ActiveGameMode && game->ActiveGameMode->isRanked()) ||
        savedProgress::getActiveLevel() < 3)
        hideBottomBar();
    else
        showBottomBar();
}

void ui_manager::hideBottomBar() {
    ipadBottomBar->SetActive(false);
    bottomBar->SetActive(false);
}

void ui_manager::showBottomBar() {
    bottomBar->SetActive(true);
}

void ui_manager::activateIPadBottomBar() {
    ipadBottomBar->SetActive(true);
    bottomBar->SetActive(false);
}

void ui_manager::showNoInternet() {
    noInternet->SetActive(true);
}

// Unset popups are skipped, and one that is active itself but sits under an inactive parent does
// not count. The ranked results reference is a component, so its object is taken only after the
// null check.
bool ui_manager::popupCoversBoard() const {
    for (const engine::GameObject* popup :
         {pauseCanvas.get(), timeEndPopUp.get(), rankedTimeEndPopUp.get(), gameCompletePopUp.get(),
          tutorialComplete.get(), rankedGameCompletePopUp ? &rankedGameCompletePopUp->gameObject() : nullptr})
        if (popup && popup->activeInHierarchy()) return true;
    return false;
}
