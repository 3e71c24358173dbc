#include "ranked/RankListUI.h"

#include "platform/core/GameObject.h"
#include "ranked/RankItemUI.h"
#include "ranked/RankManager.h"
#include "ranked/RowList.h"
#include "ranked/TopRankItemUI.h"

void RankListUI::fields(engine::FieldVisitor& v) {
    v.field("exampleRankItemUI", exampleRankItemUI);
    v.field("topRankItems", topRankItems);
}

void RankListUI::OnEnable() {
    RankManager* ranks = RankManager::Instance();
    SetRankListUI(ranks ? ranks->RankUI.get() : nullptr);
}

void RankListUI::SetRankListUI(const RankUI* rankUI) {
    RowList::Clear(*exampleRankItemUI);
    if (!rankUI) return;
    const auto& users = rankUI->users;
    for (size_t i = 0; i < 3; ++i) {
        if (i >= users.size()) return;  // fewer than three: the other places keep what they showed
        if (i < topRankItems.size() && topRankItems[i]) topRankItems[i]->SetUI(users[i]);
    }
    for (size_t i = 3; i < users.size(); ++i) {
        RankItemUI* row = RowList::Clone(*exampleRankItemUI);
        row->SetUI(users[i], int(i));
        row->gameObject().SetActive(true);
        // The player's own row goes first, right after the template, marked so the order reads right.
        bool own = rankUI->userData && rankUI->userData->Id == users[i].Id;
        row->MarkOwn(own);
        if (own) row->transform().SetSiblingIndex(1);
    }
}
