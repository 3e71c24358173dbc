#pragma once
// The player's latest ranked games, built from RankManager each time the view is switched on; a row's
// replay button asks for confirmation in `popup`, whose confirm button replays that level.
#include "platform/core/Component.h"

class LatestGameItemUI;

class LatestGamesUI : public engine::Component {
    ENGINE_COMPONENT(LatestGamesUI)
  public:
    engine::Ref<LatestGameItemUI> exampleLatestGameItemUI;
    engine::Ref<engine::GameObject> popup;
    int selectedLevel = 0;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override { SetLatestGamesUI(); }

    void SetLatestGamesUI();
    void OnContinueClicked();
};
