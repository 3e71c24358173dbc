#pragma once
// The leaderboard view: the podium of the first three players and a row for each further one, built
// from RankManager's leaderboard each time the view is switched on.
#include <vector>

#include "platform/core/Component.h"
#include "server/RankUI.h"

class RankItemUI;
class TopRankItemUI;

class RankListUI : public engine::Component {
    ENGINE_COMPONENT(RankListUI)
  public:
    engine::Ref<RankItemUI> exampleRankItemUI;
    std::vector<engine::Ref<TopRankItemUI>> topRankItems;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;

    void SetRankListUI(const RankUI* rankUI);
};
