#pragma once
// One entry of the live feed of finished ranked games.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/DateTime.h"
#include "platform/net/Json.h"
#include "server/User.h"

class GlobalThreeItem {
  public:
    ::User User;
    int32_t Level = 0;
    int32_t Rank = 0;
    int32_t TotalUsers = 0;
    // The age of the game's end as relative-date text, fixed when the entry is built; none beyond the
    // relative-date range.
    std::optional<std::string> Date;

    GlobalThreeItem(::User user, int32_t level, int32_t rank, int32_t totalUsers, engine::DateTime date);

    std::string GetDescription() const;

    // The five values of a feed entry (a reply element or the first argument of a "gameEnd" event):
    // "userID" (a player object), the integers "rank", "totalPlayers" and "level", and "end_date" as an
    // ISO date text. Nullopt with the reason when any is missing or of the wrong kind.
    struct Entry {
        ::User user;
        int32_t level = 0, rank = 0, totalPlayers = 0;
        std::string endDateText;
        std::optional<engine::DateTime> endDate;  // none when end_date does not parse
    };
    static std::optional<Entry> ReadEntry(const engine::Json& j, std::string* error);
};
