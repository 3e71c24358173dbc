/*
 * Routes reading and raising the stored level to one of two counters in savedProgress: normal, or
 * ranked for any other gameType.
 */
#include "puzzle/GameMode.h"

#include "puzzle/savedProgress.h"

int GameMode::GetLastLevel() const {
    return gameType == GameType::normal ? savedProgress::getActiveLevel()
                                        : savedProgress::GetActiveRankedLevel();
}

void GameMode::IncreaseActiveLevel() const {
    if (gameType == GameType::normal)
        savedProgress::increaseActiveLevel();
    else
        savedProgress::IncreaseActiveRankedLevel();
}
