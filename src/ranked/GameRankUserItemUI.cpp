/*
 * Fills one row from its entry and the player's own entry. Both are located in RankManager's list
 * by address, so they must be elements of that list, not copies. The time difference decides the
 * text, colour and badge together, while the user id decides whether the row is marked as the
 * player's own.
 */
#include "ranked/GameRankUserItemUI.h"

#include <cmath>
#include <limits>

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"
#include "ranked/RankManager.h"

void GameRankUserItemUI::fields(engine::FieldVisitor& v) {
    v.field("rank", rank);
    v.field("username", username);
    v.field("score", score);
    v.field("time", time);
    v.field("timeBadge", timeBadge);
    v.field("ownHighlight", ownHighlight);
}

namespace {
// A float's whole part as an int; values out of range (or not numbers) are clamped, not undefined.
int truncated(float v) {
    if (std::isnan(v)) return 0;
    // The largest int becomes 2147483648 as a float, so >= also catches the first value that no
    // longer fits.
    if (v >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

// Compares addresses, not contents; an entry that is not in the list counts as position 0.
int positionIn(const std::vector<GameRankUser>* list, const GameRankUser* entry) {
    if (!list || !entry) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if (&(*list)[i] == entry) return int(i);
    return 0;
}

engine::Color toColor(GameRankUserItemUI::Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
}  // namespace

GameRankUserItemUI::Color32 GameRankUserItemUI::GetTimeColor(float seconds) {
    if (seconds > 0) return {255, 0, 0, 255};
    if (seconds < 0) return {0, 255, 0, 255};
    return {255, 255, 255, 255};
}

std::string GameRankUserItemUI::ScoreText(float totalTimeMs) {
    int whole = truncated(totalTimeMs) / 1000;
    int ms = truncated(std::fabs(std::fmod(totalTimeMs, 1000.0f)));
    return engine::fmt::Format("{0} sec {1} ms", {std::to_string(whole), std::to_string(ms)});
}

std::string GameRankUserItemUI::DifferenceText(float seconds) {
    if (seconds > 0) return engine::fmt::Format("+{0} sec", {engine::fmt::General(seconds)});
    // The number brings its own minus sign, so only the positive case adds a sign.
    if (seconds < 0) return engine::fmt::Format("{0} sec", {engine::fmt::General(seconds)});
    return "";
}

void GameRankUserItemUI::SetGameRankUserItemUI(const GameRankUser& user, const GameRankUser* myUser) {
    RankManager* ranks = RankManager::Instance();
    const std::vector<GameRankUser>* list = ranks ? ranks->GameRankUsers.get() : nullptr;
    // Counts from the player's rank: with rank 12 at position 3, the entry at position 1 gets 12 -
    // 3 + 1 = 10.
    int shownRank = myUser ? myUser->Rank - positionIn(list, myUser) + positionIn(list, &user) : user.Rank;
    rank->text = std::to_string(shownRank);
    username->text = user.UserID ? user.UserID->Username : std::string();
    score->text = ScoreText(user.TotalTime);
    // Milliseconds to seconds, positive when this entry took longer: 84956 against 83456 gives
    // 1.5, shown in red. The player's own row gives 0, thus no text and no badge.
    float d = myUser ? (user.TotalTime - myUser->TotalTime) / 1000.0f : 0.0f;
    time->text = DifferenceText(d);
    time->color = toColor(GetTimeColor(d));
    if (timeBadge) timeBadge->SetActive(!time->text.empty());
    bool own = myUser && user.UserID && myUser->UserID && user.UserID->Id == myUser->UserID->Id;
    if (ownHighlight) ownHighlight->SetActive(own);
    if (own) {
        username->color = toColor({255, 165, 0, 255});
        engine::Tween::ScaleYoyo(transform(), {1.05f, 1.05f, 1.05f}, 0.5f);
    }
}
