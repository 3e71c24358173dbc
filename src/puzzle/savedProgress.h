#pragma once
// The player's stored progress. Every call reads the store afresh and every write is saved at once,
// so a value survives an abrupt end of the app.

class savedProgress {
  public:
    // The level of the next normal game ("activeLevel", default 0: the tutorial).
    static int getActiveLevel();
    // The level of the next ranked game ("activeRankedLevel", default 3).
    static int GetActiveRankedLevel();
    // Both return the new stored value, read back from the store.
    static int increaseActiveLevel();
    static int IncreaseActiveRankedLevel();
    static bool isRatePressed();
    static void ratePressed();
};
