/*
 * Builds the sentence with rank and player count that the results popup shows.
 */
#include "server/EndGameResult.h"

#include "platform/core/Format.h"

std::string EndGameResult::GetRankDescription() const {
    return engine::fmt::Format("Your rank is {0} out of {1}",
                               {std::to_string(Rank), std::to_string(TotalUserCount)});
}
