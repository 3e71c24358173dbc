/*
 * Clears the old rows, finds the player's entry by the stored id and then clones one row per entry
 * of the ranking. The player's entry is found before any row is built, because each row is
 * numbered and timed against it. Without a ranking only the title is filled in.
 */
#include "ranked/DetailsPopupUI.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "puzzle/gameManager.h"
#include "ranked/GameRankUserItemUI.h"
#include "ranked/RankManager.h"
#include "ranked/RowList.h"
#include "shell/main_manager.h"

void DetailsPopupUI::fields(engine::FieldVisitor& v) {
    v.field("exampleGameRankUserItemUI", exampleGameRankUserItemUI);
    v.field("title", title);
}

void DetailsPopupUI::SetDetailsPopupUI() {
    RowList::Clear(*exampleGameRankUserItemUI);
    _myUser.reset();
    RankManager* ranks = RankManager::Instance();
    auto list = ranks ? ranks->GameRankUsers : nullptr;
    const std::string me = main_manager::userID();
    const GameRankUser* mine = nullptr;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&](const GameRankUser& u) { return u.UserID && u.UserID->Id == me; });
        if (it != list->end()) {
            // Points into the list itself, not at the _myUser copy: the rows look up its position
            // by address.
            mine = &*it;
            _myUser = *it;
        }
    }
    gameManager* gm = gameManager::Instance();
    GameMode mode = gm && gm->ActiveGameMode ? *gm->ActiveGameMode : GameMode{GameMode::GameType::ranked};
    // A last level of 8 is shown as "Level 7".
    title->text = engine::fmt::Format("Level {0}", {std::to_string(mode.GetLastLevel() - 1)});
    if (!list) return;
    for (const GameRankUser& entry : *list) {
        GameRankUserItemUI* row = RowList::Clone(*exampleGameRankUserItemUI);
        row->SetGameRankUserItemUI(entry, mine);
        row->gameObject().SetActive(true);
    }
}
