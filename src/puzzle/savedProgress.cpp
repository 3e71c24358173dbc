/*
 * Reads and advances the player's stored counters, with one helper doing all the writing. The
 * helper reads a counter, adds one, saves and reads it back. A counter's getter and its increase
 * must pass the same default, because that default stands in for a missing key on both paths.
 */
#include "puzzle/savedProgress.h"

#include <climits>
#include <string>

#include "platform/store/KeyValueStore.h"

namespace {

constexpr const char* kActiveLevel = "activeLevel";
constexpr const char* kActiveRankedLevel = "activeRankedLevel";
constexpr const char* kRatePressed = "isRatePressed";

int increase(const char* key, int def) {
    auto& store = engine::KeyValueStore::instance();
    int v = store.GetInt(key, def);
    // A counter at the top of the range stays there rather than wrapping to a negative level.
    if (v < INT_MAX) ++v;
    store.SetInt(key, v);
    store.Save();
    return store.GetInt(key, def);
}

}  // namespace

int savedProgress::getActiveLevel() {
    return engine::KeyValueStore::instance().GetInt(kActiveLevel, 0);
}

int savedProgress::GetActiveRankedLevel() {
    return engine::KeyValueStore::instance().GetInt(kActiveRankedLevel, 3);
}

int savedProgress::increaseActiveLevel() {
    return increase(kActiveLevel, 0);
}

int savedProgress::IncreaseActiveRankedLevel() {
    // With no stored value this counts from 3, so the first call stores 4.
    return increase(kActiveRankedLevel, 3);
}

bool savedProgress::isRatePressed() {
    return engine::KeyValueStore::instance().GetInt(kRatePressed, 0) > 0;
}

void savedProgress::ratePressed() {
    increase(kRatePressed, 0);
}
