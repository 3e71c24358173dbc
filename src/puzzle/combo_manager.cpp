/*
 * Keeps the times of correct rows to measure a combo, and of wrong taps since the last correct
 * one. Both tap handlers stop the running coroutines before they start a new wait.
 */
#include "puzzle/combo_manager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"

void combo_manager::fields(engine::FieldVisitor& v) {
    v.field("correctTimes", static_cast<std::vector<float>&>(correctTimes));
    v.field("nullTaps", nullTaps);
}

namespace {
// Level 7 waits 10 seconds, level 57 waits 15, and from level 100 on the wait stays at 20.
float hintDelay(int level) {
    return float(std::min(level / 10, 10) + 10);
}
}  // namespace

void combo_manager::resetCombo() {
    m_instance = this;
    correctTimes = customStack<float>();
    nullTaps.clear();
    StartCoroutine(animateGiveHintEffect(hintDelay(savedProgress::getActiveLevel())));
}

int combo_manager::correctTapped() {
    StopAllCoroutines();
    gameManager* gm = gameManager::Instance();
    StartCoroutine(animateGiveHintEffect(hintDelay(gm ? gm->activeLevelNumber : 0)));
    nullTaps.clear();
    const float now = engine::Time::time;
    customStack<float> copy(correctTimes);
    int i = 0;
    while (!copy.empty()) {
        float t = copy.Pop();
        // Ages are measured from now against a growing limit: rows 4 and 9 seconds old pass 5.3
        // and 10.6, so i becomes 2.
        if (now - t < 5.3f * float(i + 1))
            ++i;
        else
            break;
    }
    if (i == 0) correctTimes.clear();
    correctTimes.Push(now);
    return i;
}

void combo_manager::wrongTapped() {
    engine::Log::info("wrongTapped Combo Manager");
    correctTimes.clear();
    nullTaps.push_back(engine::Time::time);
    StopAllCoroutines();
    if (nullTaps.size() > 1) StartCoroutine(animateGiveHintEffect(0));
}

engine::Sequence combo_manager::animateGiveHintEffect(float delayAmount) {
    co_await engine::WaitForSeconds(delayAmount);
    co_await engine::WaitForSeconds(2);
}
