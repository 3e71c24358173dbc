#pragma once
// One ranked game of the player, an element of the latest-games reply.
#include <cstdint>
#include <string>

#include "platform/net/DateTime.h"
#include "platform/net/Json.h"

class GameData {
  public:
    std::string Id;              // "_id"
    std::string UserID;          // "userID"
    engine::DateTime StartDate;  // "start_date"
    int32_t Level = 0;           // "level"
    int32_t V = 0;               // "__v"
    std::string EndDate;         // "end_date", parsed only by GetEndDate
    float TotalTime = 0;         // "totalTime", milliseconds
    int32_t TotalPlayers = 0;    // "totalPlayers"
    int32_t Rank = 0;            // "rank"

    // The end time; the device's current local time when EndDate is missing or no date.
    engine::DateTime GetEndDate() const;

    void mapJson(engine::JsonReader& r);
};
