#pragma once
// The shell of the one scene: switches the home and game canvases, keeps the home screen's texts and
// loading indicators in step, and carries the services the rest of the game reaches through it (the
// main-thread queue, floating messages, relative dates, vibration, the stored player id).
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ActionQueue.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Vector.h"
#include "server/GlobalThreeItem.h"

namespace engine {
class Text;
}
class popupMessage;
class GlobalThreeItemUI;

class main_manager : public engine::Component {
    ENGINE_COMPONENT(main_manager)
  public:
    using DateTime = std::chrono::system_clock::time_point;

    // Set in the creation step; null while no scene holds one.
    static main_manager* Instance() { return _instance.get(); }
    // Any thread adds; only the per-frame step of main_manager takes from it.
    static engine::ActionQueue RunOnMainThread;
    // Raised by HomeButton once the home canvas is shown.
    static engine::Event<> OnReturnHome;

    engine::Ref<popupMessage> m_popupMessage;
    engine::Ref<engine::GameObject> nameChangeFirstInitContainer;
    engine::Ref<engine::GameObject> menuContainer;
    engine::Ref<engine::GameObject> gameCanvas;
    engine::Ref<engine::GameObject> menuCanvas;
    engine::Ref<engine::GameObject> rankedButton;
    engine::Ref<engine::GameObject> rankedLoading;
    engine::Ref<engine::GameObject> ranksLoading;
    engine::Ref<engine::GameObject> globalThreeLoading;
    engine::Ref<engine::GameObject> latestGamesButton;
    engine::Ref<engine::Text> startButtonLevelText;
    engine::Ref<engine::Text> rankedButtonLevelText;
    engine::Ref<engine::Text> usernameText;
    bool _openRankList = false;  // authored, read by nothing
    float _deviceRatio = 0;      // authored, read by nothing
    engine::Ref<GlobalThreeItemUI> exampleGlobalThreeItem;
    // The live feed the rows were built from last; after the first rebuild the same list object as
    // RankManager::GlobalThreeItems.
    std::shared_ptr<std::vector<GlobalThreeItem>> _globalThreeItems =
        std::make_shared<std::vector<GlobalThreeItem>>();

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Buttons bound in the scene.
    void StartButtonPressed();
    void HomeButton();
    void OnRankedButtonPressed();
    void ratePressed();

    // The stored "userID", empty until registration.
    static std::string userID();
    // The age of d against the current UTC time as a short English text; nullopt beyond 30 days or a
    // day or more in the future.
    static std::optional<std::string> GetPrettyDate(DateTime d);
    static std::optional<std::string> GetPrettyDate(DateTime d, DateTime nowUtc);

    // Shows a floating message at pos (canvas units from the template's anchors) and returns it; the
    // caller destroys it.
    engine::GameObject* initPopupMessage(const std::string& text, engine::Vector2 pos);
    // Two short vibrations 0.1 seconds apart; returns at once.
    void TriggerVibration();
    engine::Sequence Vibrate();

    void CheckFirstLogin();
    void SetCanvasMatchRatio();
    void UpdateUsername();
    void SetLevelTexts();
    void SetGetGlobalThreeList();

    // The online side's events.
    void OnRegisterCompleted();
    void OnGlobalThreeListUpdated();
    void OnLatestGamesUpdated();
    void OnSocketGameEnd();
    void OnRankUpdated();
    void OnRankError();
    // The canvas scalers' width-or-height match for a screen of height / width = ratio.
    static float matchForRatio(float ratio);

  private:
    static inline engine::Ref<main_manager> _instance;
    std::vector<engine::Subscription> onlineEvents_;
    // Set by live-feed events; the rows are rebuilt once after the frame's queued actions, however
    // many events a burst brings.
    bool feedRowsStale_ = false;
    // A game completed after its player went home raises the stored level while home is shown.
    engine::Subscription gameEnd_;
    // The level texts and the Ranked button, from the stored levels.
    void showStoredLevels();
    // Runs the queued actions; one that throws is logged and ends this frame's drain, the rest wait
    // for the next frame.
    static void drainMainThreadQueue();
};
