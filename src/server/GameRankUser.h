#pragma once
// One player's result in one ranked game, an element of the per-game ranking reply.
#include <cstdint>
#include <optional>

#include "platform/net/Json.h"
#include "server/User.h"

class GameRankUser {
  public:
    std::optional<User> UserID;  // "userID", the player as a nested object
    int32_t Rank = 0;            // "rank"
    int32_t TotalPlayers = 0;    // "totalPlayers"
    float TotalTime = 0;         // "totalTime", milliseconds

    void mapJson(engine::JsonReader& r);
};
