#pragma once
// The reply to the end request of a solved ranked game.
#include <cstdint>
#include <string>

class EndGameResult {
  public:
    int32_t Score = 0;           // "totalTime", whole milliseconds
    int32_t Rank = 0;            // "rank"
    int32_t TotalUserCount = 0;  // "totalPlayers"
    int32_t Level = 0;           // "level"

    EndGameResult(int32_t score, int32_t rank, int32_t totalUserCount, int32_t level)
        : Score(score), Rank(rank), TotalUserCount(totalUserCount), Level(level) {}

    std::string GetRankDescription() const;
};
