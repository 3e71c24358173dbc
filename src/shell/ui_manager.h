#pragma once
// Holder of the game screen's interface objects: the popups that end a level, the bottom bars, the level
// and stopwatch labels, the floating score template and the pause canvas. Callers show and hide these
// themselves; this class adds the bottom-bar rules and frames the main camera for the screen's shape.
#include "platform/core/Component.h"

namespace engine {
class Text;
}
class RankedFinishManager;

class ui_manager : public engine::Component {
    ENGINE_COMPONENT(ui_manager)
  public:
    static ui_manager* Instance() { return _instance.get(); }

    engine::Ref<engine::GameObject> branchButton;
    engine::Ref<engine::GameObject> shuffleButton;
    engine::Ref<engine::GameObject> adImageBranch;
    engine::Ref<engine::GameObject> adImageShuffle;
    engine::Ref<engine::GameObject> ipadBottomBar;
    engine::Ref<engine::GameObject> bottomBar;
    engine::Ref<engine::GameObject> pauseCanvas;
    engine::Ref<engine::GameObject> noInternet;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> rankedTimerText;
    engine::Ref<engine::GameObject> tutorialComplete;
    engine::Ref<engine::GameObject> gameCanvas;
    engine::Ref<engine::GameObject> scoreEffect;
    engine::Ref<engine::GameObject> gameCompletePopUp;
    engine::Ref<RankedFinishManager> rankedGameCompletePopUp;
    engine::Ref<engine::GameObject> timeEndPopUp;
    engine::Ref<engine::GameObject> rankedTimeEndPopUp;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override { fitCameraToScreen(); }
    void OnEnable() override;

    // Also run by gameManager before every next or repeated game.
    void fitCameraToScreen();
    void SetBottomBar();
    void hideBottomBar();
    void showBottomBar();
    void activateIPadBottomBar();
    void showNoInternet();
    // The pause, time-up, results or tutorial-complete popup is shown over the board.
    bool popupCoversBoard() const;

    // The main camera's depth for a screen of height / width = ratio.
    static float cameraDepthForRatio(float ratio);

  private:
    static inline engine::Ref<ui_manager> _instance;
};
