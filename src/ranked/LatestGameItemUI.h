#pragma once
// One row of the latest games: level, rank among the players, time and age, with a replay button.
#include "platform/core/Component.h"
#include "server/GameData.h"

namespace engine {
class Text;
}
class LatestGamesUI;

class LatestGameItemUI : public engine::Component {
    ENGINE_COMPONENT(LatestGameItemUI)
  public:
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> rank;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> date;
    engine::Ref<LatestGamesUI> _latestGamesUI;

    void fields(engine::FieldVisitor& v) override;

    void SetLatestGameItemUI(const GameData& gameData, LatestGamesUI* latestGamesUI);
    void OnReplayButton();
};
