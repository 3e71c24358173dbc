/*
 * Maps one entry of the per-game ranking, with the player as a nested record.
 */
#include "server/GameRankUser.h"

void GameRankUser::mapJson(engine::JsonReader& r) {
    r.record("userID", UserID);
    r.integer("rank", Rank);
    r.integer("totalPlayers", TotalPlayers);
    r.number("totalTime", TotalTime);
}
