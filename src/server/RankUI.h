#pragma once
// The leaderboard reply.
#include <cstdint>
#include <optional>
#include <vector>

#include "server/User.h"

class RankUI {
  public:
    std::vector<User> users;       // "users", in the server's order
    int32_t myRank = 0;            // "userRank"
    std::optional<User> userData;  // "userData", the player's own record

    RankUI(std::vector<User> users, int32_t myRank, std::optional<User> userData)
        : users(std::move(users)), myRank(myRank), userData(std::move(userData)) {}
};
