/*
 * Drives the results popup. Setup hides the parts and then either shows the level, home and next
 * buttons at once or starts StartShow, which reveals the parts one by one between timed waits. The
 * grade is worked out first and kept in activeGrade, which showGrade reads near the end of the
 * sequence. The details button starts a fetch on RankManager, and that manager's event, not the
 * button itself, opens the details popup.
 */
#include "ranked/RankedFinishManager.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/savedProgress.h"
#include "ranked/DetailsPopupUI.h"
#include "ranked/RankManager.h"
#include "services/AdsManager.h"
#include "services/RemoteConfig.h"
#include "shell/GradeBadge.h"
#include "shell/animatedNumber.h"
#include "shell/main_manager.h"

void RankedFinishManager::fields(engine::FieldVisitor& v) {
    v.field("rank", rank);
    v.field("totalPlayers", totalPlayers);
    v.field("scoreSecond", scoreSecond);
    v.field("scoreMs", scoreMs);
    v.field("rankIcon", rankIcon);
    v.field("scoreIcon", scoreIcon);
    v.field("rankDesc", rankDesc);
    v.field("m_audio", m_audio);
    v.field("specialCounting", specialCounting);
    v.field("pop", pop);
    v.field("gradePop", gradePop);
    v.field("activeGrade", activeGrade);
    v.field("activeLevelText", activeLevelText);
    v.field("nextLevelButton", nextLevelButton);
    v.field("detailsButton", detailsButton);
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
    v.field("detailsPopupUI", detailsPopupUI);
    v.field("homeButton", homeButton);
    v.method("OnDetailsButton", [this] { OnDetailsButton(); });
}

void RankedFinishManager::OnEnable() {
    rankUsersUpdated_ =
        engine::Subscription(RankManager::OnGameRankUsersUpdated, [this] { OnGameRankUsersUpdated(); });
}

void RankedFinishManager::OnDisable() {
    // Ends the 60 frames per second that Setup asks for, whether or not the show ran to its end.
    engine::Application::targetFrameRate = 30;
    rankUsersUpdated_.reset();
}

// Switches off everything StartShow reveals later, so that a repeated Setup begins from a blank
// popup. Only homeButton may be unset; the other references are used unchecked.
void RankedFinishManager::hideParts() {
    gradeRoot->gameObject().SetActive(false);
    gradeLetter->gameObject().SetActive(false);
    gradePlus->gameObject().SetActive(false);
    gradePlusPlus->gameObject().SetActive(false);
    nextLevelButton->SetActive(false);
    detailsButton->SetActive(false);
    rank->gameObject().SetActive(false);
    totalPlayers->gameObject().SetActive(false);
    scoreSecond->gameObject().SetActive(false);
    scoreMs->gameObject().SetActive(false);
    rankDesc->gameObject().SetActive(false);
    rankIcon->SetActive(false);
    scoreIcon->SetActive(false);
    if (homeButton) homeButton->SetActive(false);
}

void RankedFinishManager::Setup(std::shared_ptr<EndGameResult> endGameResult) {
    _endGameResult = std::move(endGameResult);
    engine::Application::targetFrameRate = 60;
    hideParts();
    if (!_endGameResult) {
        // Nothing to show: the level just played (the stored one has moved on), home and the next game.
        activeLevelText->text = std::to_string(savedProgress::GetActiveRankedLevel() - 1);
        if (homeButton) homeButton->SetActive(true);
        nextLevelButton->SetActive(true);
        return;
    }
    activeLevelText->text = std::to_string(_endGameResult->Level);
    // The coroutine gets its own share of the result, so it stays alive through the waits even if
    // a later Setup replaces the member.
    StartCoroutine(StartShow(_endGameResult));
}

float RankedFinishManager::Percentile(int rank, int totalUserCount) {
    // Rank 1 gives 0 whatever the count, and rank 21 of 200 gives 20 / 200 x 100 = 10. The casts
    // come before the division because an integer quotient would drop the fraction.
    return float(rank - 1) / float(totalUserCount) * 100.0f;
}

engine::Sequence RankedFinishManager::StartShow(std::shared_ptr<EndGameResult> result) {
    // Done before the first wait, while the grade images are still hidden; showGrade later relies
    // on the grade stored here.
    setGradeSprites(GetGrade(Percentile(result->Rank, result->TotalUserCount)));
    // The score is a time in milliseconds: 83456 is shown as 83 in one counter and 456 in the
    // other.
    const int seconds = result->Score / 1000;
    const int milliseconds = result->Score % 1000;
    co_await engine::WaitForSeconds(0.25f);

    PlaySound(pop);
    rankIcon->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    PlaySound(pop);
    rank->gameObject().SetActive(true);
    // Both counters are set to 0 first and get their real values only after the short wait below.
    rank->Value(0);
    totalPlayers->gameObject().SetActive(true);
    totalPlayers->Value(0);
    co_await engine::WaitForSeconds(0.05f);

    rank->Value(result->Rank);
    totalPlayers->Value(result->TotalUserCount);
    co_await engine::WaitForSeconds(0.25f);

    PlaySound(pop);
    scoreIcon->SetActive(true);
    co_await engine::WaitForSeconds(0.25f);

    PlaySound(pop);
    scoreSecond->gameObject().SetActive(true);
    scoreMs->gameObject().SetActive(true);
    scoreSecond->Value(0);
    scoreMs->Value(0);
    PlaySound(specialCounting);
    co_await engine::WaitForSeconds(0.05f);

    scoreSecond->Value(seconds);
    scoreMs->Value(milliseconds);
    // The longest pause of the sequence, which holds back the description and the grade. With the
    // other waits, the next button comes after 3.9 seconds and the details button after 4.2.
    co_await engine::WaitForSeconds(2);

    PlaySound(pop);
    rankDesc->gameObject().SetActive(true);
    rankDesc->text = result->GetRankDescription();
    co_await engine::WaitForSeconds(0.5f);

    PlaySound(gradePop);
    showGrade();
    co_await engine::WaitForSeconds(0.3f);

    PlaySound(pop);
    nextLevelButton->SetActive(true);
    // Home too: with the server gone the next game cannot start, and the popup covers the pause button.
    if (homeButton) homeButton->SetActive(true);
    co_await engine::WaitForSeconds(0.3f);

    PlaySound(pop);
    detailsButton->SetActive(true);
    // Comes last, when the buttons are already there. The level passed is the stored one, which
    // has moved on from the level just played.
    ClosingChance(savedProgress::GetActiveRankedLevel(), [] { return engine::Random::Range(0, 100); });
}

void RankedFinishManager::ClosingChance(int storedRankedLevel, const std::function<int()>& draw) {
    // With a multiplier of 2 and stored level 10 the chance is 20, so the draws 0 to 19 bring an
    // ad. The cap of 40 lets at most 40 draws in 100 through at high levels.
    float chance = std::min(RemoteConfig::adsMultiplier * float(storedRankedLevel), 40.0f);
    if (chance > float(draw()) && storedRankedLevel >= 3) {
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
        // Leaves even when there is no AdsManager, so a won ad draw never leads to the rate hook.
        return;
    }
    // A second, separate draw, reached only without an ad: 20 in 100 of the remaining cases.
    if (draw() < 20)
        if (main_manager* mm = main_manager::Instance()) mm->ratePressed();
}

// The bounds are tested from the lowest up and the first match wins, so their order matters. Each
// bound belongs to its grade: 10 is still A_plus, while 10.5 becomes A. Whatever passes no test, a
// NaN included, ends as B.
RankedFinishManager::grade RankedFinishManager::GetGrade(float p) {
    if (p <= 5) return grade::A_plus_plus;
    if (p <= 10) return grade::A_plus;
    if (p <= 15) return grade::A;
    if (p <= 25) return grade::B_plus_plus;
    if (p <= 35) return grade::B_plus;
    return grade::B;
}

namespace {
// A grades up to the 15th percentile, with a plus up to the 10th and another up to the 5th; B grades
// likewise up to the 35th and the 25th.
bool isAFamily(int value) {
    // Works on the enum's own numbers: the A grades are 5, 10 and 15, the B grades 25, 35 and 50.
    // A changed enum value must keep this split and the bounds in plusSigns.
    return value <= 15;
}
// Takes a grade's enum number, not a raw percentile: A_plus (10) gives 1, B_plus_plus (25) gives 2
// and B (50) gives 0.
int plusSigns(int value) {
    if (isAFamily(value)) return value <= 5 ? 2 : value <= 10 ? 1 : 0;
    return value <= 25 ? 2 : value <= 35 ? 1 : 0;
}
}  // namespace

// Put together anew on each call from the four images, which must all be set.
GradeBadge RankedFinishManager::badge() const {
    return {*gradeRoot, *gradeLetter, *gradePlus, *gradePlusPlus};
}

void RankedFinishManager::setGradeSprites(grade g) {
    activeGrade = g;
    const int value = int(g);
    GradeBadge::Family family = isAFamily(value) ? GradeBadge::Family{gradeA_BG, gradeA_Letter, gradeA_Plus}
                                                 : GradeBadge::Family{gradeB_BG, gradeB_Letter, gradeB_Plus};
    badge().setSprites(family, plusSigns(value));
}

void RankedFinishManager::showGrade() {
    // Reads the grade left by setGradeSprites, which has to run first; otherwise the plus signs
    // follow the default B or an earlier grade.
    badge().show(plusSigns(int(activeGrade)));
}

void RankedFinishManager::PlaySound(const engine::AudioClip& clip) {
    engine::PlayOnClone(*m_audio, clip);
}

void RankedFinishManager::OnDetailsButton() {
    // Started on RankManager, so the fetch belongs to that component and not to this popup.
    if (RankManager* ranks = RankManager::Instance()) ranks->StartCoroutine(ranks->GetGameRankUsers());
}

void RankedFinishManager::OnGameRankUsersUpdated() {
    // RankManager raises the event only for a list with entries, so after a failed or empty fetch
    // the details popup is not opened.
    if (detailsPopupUI) detailsPopupUI->gameObject().SetActive(true);
}
