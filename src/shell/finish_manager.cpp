/*
 * Runs the results popup each time it is enabled. OnEnable hides the parts left from an earlier
 * showing and starts startShow, which reads score and time from gameManager, prepares the grade,
 * reveals the parts in timed steps and may end with an interstitial. The grade travels as the
 * enum's number, from which isAFamily and plusSigns derive the letter and the plus signs.
 */
#include "shell/finish_manager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/combo_manager.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"
#include "services/AdsManager.h"
#include "services/RemoteConfig.h"
#include "shell/GradeBadge.h"
#include "shell/animatedNumber.h"

void finish_manager::fields(engine::FieldVisitor& v) {
    v.field("activeLevelText", activeLevelText);
    v.field("isTutorialCompletePopup", isTutorialCompletePopup);
    v.field("nextLevelText", nextLevelText);
    v.field("m_audio", m_audio);
    v.field("specialCounting", specialCounting);
    v.field("pop", pop);
    v.field("gradePop", gradePop);
    v.field("activeGrade", activeGrade);
    v.field("tapScoreDesc", tapScoreDesc);
    v.field("timeScoreDesc", timeScoreDesc);
    v.field("totalScoreDesc", totalScoreDesc);
    v.field("nextLevelButton", nextLevelButton);
    v.field("tapPoints", tapPoints);
    v.field("timePoints", timePoints);
    v.field("totalPoints", totalPoints);
    v.field("plus", plus);
    v.field("plusLine", plusLine);
    v.field("gradeRoot", gradeRoot);
    v.field("gradeLetter", gradeLetter);
    v.field("gradePlus", gradePlus);
    v.field("gradePlusPlus", gradePlusPlus);
    v.field("gradeB_BG", gradeB_BG);
    v.field("gradeB_Letter", gradeB_Letter);
    v.field("gradeB_Plus", gradeB_Plus);
    v.field("gradeA_BG", gradeA_BG);
    v.field("gradeA_Letter", gradeA_Letter);
    v.field("gradeA_Plus", gradeA_Plus);
    v.field("_activeGameMode", _activeGameMode);
}

void finish_manager::OnEnable() {
    // Read before the tutorial test, so that activeGameMode() is filled in on both popups. With no
    // active mode a default GameMode stands in.
    _activeGameMode = gameManager::Instance()->ActiveGameMode.value_or(GameMode{});
    if (isTutorialCompletePopup) return;
    // Shows one less than the mode's last level, so 8 appears as 7.
    activeLevelText->text = std::to_string(_activeGameMode.GetLastLevel() - 1);
    // Asks for 60 frames a second while the popup is up; OnDisable sets 30, whatever the rate was
    // before.
    engine::Application::targetFrameRate = 60;

    // A popup shown before still has its parts switched on. For the plus signs this matters most:
    // GradeBadge::show only switches on, so a plain B after an A with two plus signs would keep
    // both.
    gradeRoot->gameObject().SetActive(false);
    gradeLetter->gameObject().SetActive(false);
    gradePlus->gameObject().SetActive(false);
    gradePlusPlus->gameObject().SetActive(false);
    nextLevelButton->SetActive(false);
    tapScoreDesc->SetActive(false);
    timeScoreDesc->SetActive(false);
    totalScoreDesc->SetActive(false);
    tapPoints->gameObject().SetActive(false);
    timePoints->gameObject().SetActive(false);
    totalPoints->gameObject().SetActive(false);
    plus->SetActive(false);
    plusLine->SetActive(false);

    StartCoroutine(startShow());
    if (auto* combo = combo_manager::Instance()) combo->gameFinished();
}

void finish_manager::OnDisable() {
    if (isTutorialCompletePopup) return;
    engine::Application::targetFrameRate = 30;
    // Stores 0 in each label, so that the next showing counts up from 0 and not from this result.
    tapPoints->Value(0);
    timePoints->Value(0);
    totalPoints->Value(0);
}

engine::Sequence finish_manager::startShow() {
    gameManager& game = *gameManager::Instance();
    // The figures are copied before the first wait, so later changes in the game do not alter them
    // halfway through.
    const int tap = game.activeScore;
    // Time points are the square of the time: 30 gives 900, and with 200 tap points the total is
    // 1100, an A.
    const int timePts = game.time * game.time;
    const int total = tap + timePts;
    // The sprites are set while the badge is still hidden; showGrade follows after waits of 4.3
    // seconds in all.
    setGradeSprites(getGrade(total));
    co_await engine::WaitForSeconds(0.25f);

    playSound(pop);
    tapScoreDesc->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    playSound(pop);
    // The object must be active before Value is called, because UpdateText writes the number at
    // once, without counting, on an inactive one. The same order holds for the other two labels.
    tapPoints->gameObject().SetActive(true);
    tapPoints->Value(tap);
    co_await engine::WaitForSeconds(0.8f);

    playSound(pop);
    timeScoreDesc->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    playSound(pop);
    timePoints->gameObject().SetActive(true);
    timePoints->Value(timePts);
    co_await engine::WaitForSeconds(0.8f);

    playSound(pop);
    plus->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    playSound(pop);
    plusLine->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    playSound(specialCounting);
    co_await engine::WaitForSeconds(0.05f);

    totalPoints->gameObject().SetActive(true);
    totalPoints->Value(total);
    co_await engine::WaitForSeconds(1.4f);

    showGrade();
    playSound(gradePop);
    co_await engine::WaitForSeconds(0.23f);

    nextLevelButton->SetActive(true);

    // Closing chance of an interstitial, by the stored level (already past the one just completed).
    const int level = savedProgress::getActiveLevel();
    // The chance grows with the level and stops at 60: a multiplier of 2.4 gives 24 at level 10
    // and reaches the limit at level 25.
    const float chance = std::min(RemoteConfig::adsMultiplier * float(level), 60.0f);
    const int r = engine::Random::Range(0, 100);
    // The comparison is strict, so a chance of 24 passes for draws of 0 to 23 and a chance of 0
    // never does. Levels 1 and 2 show no interstitial whatever the multiplier.
    if (chance > float(r) && level >= 3)
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
}

finish_manager::grade finish_manager::getGrade(int score) {
    // Tested from the highest bound down, so the first one reached decides: 900 gives B_plus_plus,
    // 699 falls through to B.
    if (score >= 3000) return grade::A_plus_plus;
    if (score >= 2500) return grade::A_plus;
    if (score >= 1000) return grade::A;
    if (score >= 850) return grade::B_plus_plus;
    if (score >= 700) return grade::B_plus;
    return grade::B;
}

namespace {
// A grades from 1000 points, with a plus from 2500 and another from 3000; B grades likewise from 700 and 850.
bool isAFamily(int value) {
    return value >= 1000;
}
// Takes the enum's number: 2500 gives 1, 850 gives 2 and 500 gives 0. The same bounds stand in
// getGrade and in the enum, so all three must change together.
int plusSigns(int value) {
    if (isAFamily(value)) return value >= 3000 ? 2 : value >= 2500 ? 1 : 0;
    return value >= 850 ? 2 : value >= 700 ? 1 : 0;
}
}  // namespace

// The badge holds references, so all four images must be set before this is called.
GradeBadge finish_manager::badge() const {
    return {*gradeRoot, *gradeLetter, *gradePlus, *gradePlusPlus};
}

void finish_manager::setGradeSprites(grade g) {
    // Remembered because showGrade takes no argument and needs the same grade for its plus signs.
    activeGrade = g;
    const int value = int(g);
    GradeBadge::Family family = isAFamily(value) ? GradeBadge::Family{gradeA_BG, gradeA_Letter, gradeA_Plus}
                                                 : GradeBadge::Family{gradeB_BG, gradeB_Letter, gradeB_Plus};
    badge().setSprites(family, plusSigns(value));
}

void finish_manager::showGrade() {
    badge().show(plusSigns(int(activeGrade)));
}

void finish_manager::playSound(const engine::AudioClip& clip) {
    engine::PlayOnClone(*m_audio, clip);
}
