#pragma once
// One leaderboard row from the fourth player on: position, flag, name and ranked score.
#include <string>

#include "platform/core/Component.h"
#include "server/User.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

class RankItemUI : public engine::Component {
    ENGINE_COMPONENT(RankItemUI)
  public:
    engine::Ref<engine::Text> username;
    engine::Ref<engine::Text> score;
    engine::Ref<engine::Text> rank;
    engine::Ref<engine::Image> flag;
    engine::Ref<engine::GameObject> ownHighlight;  // shown on the player's own row

    void fields(engine::FieldVisitor& v) override;

    // index: the position in the leaderboard, from 0.
    void SetUI(const User& user, int index);
    void MarkOwn(bool own);

    // The ranked score as shown: the decimal number rounded half to even, exactly, with group
    // separators; "0" when the server sent no number.
    static std::string ScoreText(const std::string& rankedScore);
};
