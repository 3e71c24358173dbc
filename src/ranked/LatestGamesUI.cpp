/*
 * Builds one row per stored game and carries the level from a row's replay button to the game
 * manager. Each row gets this view as its owner and writes selectedLevel, which OnContinueClicked
 * then uses.
 */
#include "ranked/LatestGamesUI.h"

#include "platform/core/GameObject.h"
#include "puzzle/gameManager.h"
#include "ranked/LatestGameItemUI.h"
#include "ranked/RankManager.h"
#include "ranked/RowList.h"

void LatestGamesUI::fields(engine::FieldVisitor& v) {
    v.field("exampleLatestGameItemUI", exampleLatestGameItemUI);
    v.field("popup", popup);
    v.field("selectedLevel", selectedLevel);
    v.method("OnContinueClicked", [this] { OnContinueClicked(); });
}

void LatestGamesUI::SetLatestGamesUI() {
    // Cleared before the list is checked, so that old rows go even when there are no games to
    // show.
    RowList::Clear(*exampleLatestGameItemUI);
    RankManager* ranks = RankManager::Instance();
    if (!ranks || !ranks->LatestGames) return;
    // Kept alive while the rows are built, whatever a fetch puts in the field meanwhile.
    auto games = ranks->LatestGames;
    for (const GameData& game : *games) {
        LatestGameItemUI* row = RowList::Clone(*exampleLatestGameItemUI);
        row->SetLatestGameItemUI(game, this);
        row->gameObject().SetActive(true);
    }
}

void LatestGamesUI::OnContinueClicked() {
    if (gameManager* gm = gameManager::Instance()) gm->OnReplayButton(selectedLevel);
}
