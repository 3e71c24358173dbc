/*
 * Copies the scene's bird templates into a working list on Awake, then draws distinct ones from
 * that list on request.
 */
#include "puzzle/inventoryManager.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "puzzle/Bird.h"

void inventoryManager::fields(engine::FieldVisitor& v) {
    v.field("allBirds", allBirds);
}

void inventoryManager::Awake() {
    _instance = this;
    availableBirds = allBirds;
}

std::vector<Bird*> inventoryManager::getBirds(int count) const {
    std::vector<Bird*> result;
    for (int n = 0; n < count; ++n) {
        std::vector<Bird*> candidates;
        // Null entries and templates already drawn are left out, so asking for 5 with 3 templates
        // yields 3.
        for (auto& b : availableBirds)
            if (b && std::find(result.begin(), result.end(), b.get()) == result.end())
                candidates.push_back(b.get());
        if (candidates.empty()) break;
        result.push_back(candidates[size_t(engine::Random::Range(0, int(candidates.size())))]);
    }
    return result;
}
