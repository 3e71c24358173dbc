/*
 * Forwards three gameManager events to the analytics SDK, holding one subscription per event
 * between OnEnable and OnDisable. The first instance to wake claims the static Instance, and a
 * later one destroys its own object. The handlers turn their arguments into named parameters, so
 * the strings here are the event and parameter names that get sent.
 */
#include "services/EventLogger.h"

#include "platform/core/Scene.h"
#include "platform/sdk/analytics/Analytics.h"
#include "puzzle/gameManager.h"

using engine::EventAnalytics;

void EventLogger::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void EventLogger::OnEnable() {
    // The lambdas capture a bare this, so the subscriptions must not outlive the component;
    // OnDisable resets them.
    gameStart_ = engine::Subscription(gameManager::OnGameStart, [this](int l, bool r) { OnGameStart(l, r); });
    // The game-end event is logged under the name level_completed.
    gameEnd_ =
        engine::Subscription(gameManager::OnGameEnd, [this](int l, bool r) { OnLevelCompleted(l, r); });
    buttonPressed_ = engine::Subscription(gameManager::OnButtonPressed,
                                          [this](std::string name) { OnButtonPressed(name); });
}

void EventLogger::OnDisable() {
    gameStart_.reset();
    gameEnd_.reset();
    buttonPressed_.reset();
}

void EventLogger::OnGameStart(int levelNO, bool isRanked) {
    EventAnalytics::LogEvent("game_start",
                             {EventAnalytics::Parameter::Long("levelNO", int64_t(levelNO)),
                              EventAnalytics::Parameter::Text("isRanked", isRanked ? "true" : "false")});
}

void EventLogger::OnLevelCompleted(int levelNO, bool isRanked) {
    EventAnalytics::LogEvent("level_completed",
                             {EventAnalytics::Parameter::Long("levelNO", int64_t(levelNO)),
                              EventAnalytics::Parameter::Text("isRanked", isRanked ? "true" : "false")});
}

void EventLogger::OnButtonPressed(const std::string& buttonName) {
    EventAnalytics::LogEvent("button_pressed", {EventAnalytics::Parameter::Text("buttonName", buttonName)});
}
