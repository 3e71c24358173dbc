#pragma once
// Turns the game flow's three events into named events of the event analytics SDK while enabled.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class EventLogger : public engine::Component {
    ENGINE_COMPONENT(EventLogger)
  public:
    static inline engine::Ref<EventLogger> Instance;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnGameStart(int levelNO, bool isRanked);
    void OnLevelCompleted(int levelNO, bool isRanked);
    void OnButtonPressed(const std::string& buttonName);

  private:
    engine::Subscription gameStart_, gameEnd_, buttonPressed_;
};
