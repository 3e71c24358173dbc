#pragma once
// The mode of a game and its stored level.
#include "platform/core/Fields.h"

class GameMode {
  public:
    enum class GameType { normal = 1, ranked = 2 };

    GameType gameType = GameType::normal;
    void fields(engine::FieldVisitor& v) { v.field("gameType", gameType); }

    // The stored level of this mode.
    int GetLastLevel() const;
    void IncreaseActiveLevel() const;
    bool isRanked() const { return gameType == GameType::ranked; }
};

ENGINE_ENUM_NAMES(GameMode::GameType, {GameMode::GameType::normal, "normal"},
                  {GameMode::GameType::ranked, "ranked"})
