#pragma once
// The ranking of the player's last ranked game, rebuilt from RankManager each time the popup is
// switched on. The player's own entry anchors the numbering and the time differences.
#include <optional>

#include "platform/core/Component.h"
#include "server/GameRankUser.h"

namespace engine {
class Text;
}
class GameRankUserItemUI;

class DetailsPopupUI : public engine::Component {
    ENGINE_COMPONENT(DetailsPopupUI)
  public:
    engine::Ref<GameRankUserItemUI> exampleGameRankUserItemUI;
    engine::Ref<engine::Text> title;
    // None when the ranking does not hold the stored "userID".
    std::optional<GameRankUser> _myUser;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override { SetDetailsPopupUI(); }

    void SetDetailsPopupUI();
};
