/*
 * Fills one podium place's name and score texts, taking the score's format from
 * RankItemUI::ScoreText.
 */
#include "ranked/TopRankItemUI.h"

#include "platform/ui/Text.h"
#include "ranked/RankItemUI.h"

void TopRankItemUI::fields(engine::FieldVisitor& v) {
    v.field("username", username);
    v.field("score", score);
}

void TopRankItemUI::SetUI(const User& user) {
    username->text = user.Username;
    score->text = RankItemUI::ScoreText(user.RankedScore);
}
