#pragma once
// One of the three podium places of the leaderboard: name and ranked score.
#include "platform/core/Component.h"
#include "server/User.h"

namespace engine {
class Text;
}

class TopRankItemUI : public engine::Component {
    ENGINE_COMPONENT(TopRankItemUI)
  public:
    engine::Ref<engine::Text> username;
    engine::Ref<engine::Text> score;

    void fields(engine::FieldVisitor& v) override;

    void SetUI(const User& user);
};
