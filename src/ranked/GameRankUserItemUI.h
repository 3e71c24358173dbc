#pragma once
// One row of the per-game ranking: rank, name, total time and the difference to the player's time.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"
#include "server/GameRankUser.h"

namespace engine {
class Text;
}

class GameRankUserItemUI : public engine::Component {
    ENGINE_COMPONENT(GameRankUserItemUI)
  public:
    engine::Ref<engine::Text> rank;
    engine::Ref<engine::Text> username;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> time;
    engine::Ref<engine::GameObject> timeBadge;     // behind the difference; hidden when there is none
    engine::Ref<engine::GameObject> ownHighlight;  // shown on the player's own row

    struct Color32 {
        uint8_t r, g, b, a;
        bool operator==(const Color32&) const = default;
    };

    void fields(engine::FieldVisitor& v) override;

    // user and myUser are entries of RankManager::GameRankUsers; myUser is null when the ranking does not
    // hold the player, and the row then shows the server's rank and no difference.
    void SetGameRankUserItemUI(const GameRankUser& user, const GameRankUser* myUser);

    static Color32 GetTimeColor(float seconds);
    // "83 sec 456 ms" for 83456 milliseconds.
    static std::string ScoreText(float totalTimeMs);
    // "+1.5 sec", "-0.25 sec", or empty for no difference.
    static std::string DifferenceText(float seconds);
};
