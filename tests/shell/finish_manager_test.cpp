// The results popup of a normal level: grades, the timed presentation, and what closing it resets.
#include "shell/finish_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "ShellFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "puzzle/gameManager.h"
#include "shell/animatedNumber.h"
#include "shell/rewardArea.h"

namespace {

using grade = finish_manager::grade;

// Each limit is tested on both sides, such as 699 and 700: a total equal to the limit already
// earns the higher grade. A total of 0 is still a B, and 250000 stays at the top grade.
TEST(Grades, Thresholds) {
    struct Case {
        int total;
        grade g;
    };
    const Case cases[] = {{0, grade::B},
                          {699, grade::B},
                          {700, grade::B_plus},
                          {849, grade::B_plus},
                          {850, grade::B_plus_plus},
                          {999, grade::B_plus_plus},
                          {1000, grade::A},
                          {1075, grade::A},
                          {2499, grade::A},
                          {2500, grade::A_plus},
                          {2999, grade::A_plus},
                          {3000, grade::A_plus_plus},
                          {250000, grade::A_plus_plus}};
    for (const auto& c : cases) EXPECT_EQ(finish_manager::getGrade(c.total), c.g) << c.total;
}

// Builds just the popup and a gameManager, without build(), so no main_manager exists here. The
// popup starts switched off; a test sets score and time on the game and then switches the popup
// on, which starts the timed presentation.
class ResultsPopup : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        rec = &engine::Audio::useRecording();
        scene.beginBuild();
        game = object("GameManager")->AddComponent<gameManager>();
        engine::GameObject* audio = object("OneShotAudio", nullptr, false);
        audio->AddComponent<engine::AudioSource>();
        // Must exist before the labels and counters below, which take it as their parent.
        popup = object("ResultsPopup", nullptr, false);
        fm = popup->AddComponent<finish_manager>();
        fm->m_audio = audio;
        fm->pop = clip("pop");
        fm->specialCounting = clip("counting");
        fm->gradePop = clip("gradePop");
        fm->activeLevelText = label("ActiveLevelText", popup);
        // The lines are created switched on, so the popup itself has to hide them when it opens.
        fm->tapScoreDesc = object("TapScoreDesc", popup);
        fm->timeScoreDesc = object("TimeScoreDesc", popup);
        fm->totalScoreDesc = object("TotalScoreDesc", popup);
        fm->nextLevelButton = object("NextLevelButton", popup);
        fm->tapPoints = counter("TapPoints");
        fm->timePoints = counter("TimePoints");
        fm->totalPoints = counter("TotalPoints");
        fm->plus = object("Plus", popup);
        fm->plusLine = object("PlusLine", popup);
        fm->gradeRoot = object("GradeRoot", popup)->AddComponent<engine::Image>();
        fm->gradeLetter = object("GradeLetter", popup)->AddComponent<engine::Image>();
        fm->gradePlus = object("GradePlus", popup)->AddComponent<engine::Image>();
        fm->gradePlusPlus = object("GradePlusPlus", popup)->AddComponent<engine::Image>();
        fm->gradeA_BG = engine::Sprite("a_bg");
        fm->gradeA_Letter = engine::Sprite("a_letter");
        fm->gradeA_Plus = engine::Sprite("a_plus");
        fm->gradeB_BG = engine::Sprite("b_bg");
        fm->gradeB_Letter = engine::Sprite("b_letter");
        fm->gradeB_Plus = engine::Sprite("b_plus");
        engine::GameObject* reward = object("RewardArea", popup);
        auto* area = reward->AddComponent<rewardArea>();
        area->anim = reward->AddComponent<engine::Animator>();
        area->goldText = counter("GoldText");
        scene.endBuild();
        store.SetInt("activeLevel", 4);  // level 3 just completed
        // A GameMode left at its defaults is a normal level; the tutorial test replaces it with a
        // ranked one.
        GameMode normal;
        game->ActiveGameMode = normal;
    }
    static engine::AudioClip clip(const std::string& name) {
        // Silence is enough: 441 zero samples at 22050 per second last 20 ms. The tests tell clips
        // apart by name.
        engine::PcmData pcm{22050, 1, std::vector<int16_t>(441, 0)};
        return engine::AudioClip::FromPcm(name, pcm);
    }
    animatedNumber* counter(const std::string& name) {
        engine::GameObject* o = object(name, popup);
        o->AddComponent<engine::Text>();
        return o->AddComponent<animatedNumber>();
    }
    // Shows the popup and records when each line first appears, on a clock of 1/128 s frames.
    std::map<std::string, double> present(float seconds) {
        const char* watched[] = {"TapScoreDesc", "TapPoints",   "TimeScoreDesc", "TimePoints",     "Plus",
                                 "PlusLine",     "TotalPoints", "GradeRoot",     "NextLevelButton"};
        std::map<std::string, double> seen;
        popup->SetActive(true);
        // A line already visible on opening gets 0, a later one the absolute clock time, so the
        // caller has to subtract the time of opening.
        for (auto* name : watched)
            if (popup->find(name)->activeSelf()) seen[name] = 0;
        // 1/128 is exact in binary, so the sum in t gathers no rounding error, and a line is timed
        // less than 0.008 s late.
        const float dt = 1.0f / 128;
        for (float t = 0; t < seconds; t += dt) {
            scene.tick(dt);
            for (auto* name : watched)
                if (!seen.count(name) && popup->find(name)->activeSelf())
                    seen[name] = engine::Time::timeAsDouble;
        }
        return seen;
    }
    engine::RecordingAudio* rec;
    gameManager* game;
    engine::GameObject* popup;
    finish_manager* fm;
};

TEST_F(ResultsPopup, LinesAppearOnTheirScheduleAndCountUp) {
    game->activeScore = 450;
    game->time = 25;
    double opened = engine::Time::timeAsDouble;
    auto seen = present(6);
    // Times count from the opening. The margin of 0.03 s covers nearly four frames of present(),
    // and the 6 s it runs leave the counts time to settle on their final, ungrouped texts.
    const std::pair<const char*, double> schedule[] = {
        {"TapScoreDesc", 0.25}, {"TapPoints", 0.5}, {"TimeScoreDesc", 1.3},
        {"TimePoints", 1.55},   {"Plus", 2.35},     {"PlusLine", 2.6},
        {"TotalPoints", 2.9},   {"GradeRoot", 4.3}, {"NextLevelButton", 4.53}};
    for (auto& [name, at] : schedule) {
        ASSERT_TRUE(seen.count(name)) << name << " never shown";
        EXPECT_NEAR(seen[name] - opened, at, 0.03) << name;
    }
    // Created switched on like the other lines, but hidden by the popup and still hidden at the
    // end.
    EXPECT_FALSE(popup->find("TotalScoreDesc")->activeSelf());
    EXPECT_EQ(fm->activeLevelText->text, "3");
    EXPECT_EQ(fm->tapPoints->Text->text, "450");
    // A time of 25 earns 625 points here, and 450 + 625 = 1075 falls between 1000 and 2499, an A
    // without a plus.
    EXPECT_EQ(fm->timePoints->Text->text, "625");
    EXPECT_EQ(fm->totalPoints->Text->text, "1075");
    EXPECT_EQ(fm->activeGrade, grade::A);
    EXPECT_EQ(fm->gradeRoot->sprite, engine::Sprite("a_bg"));
    EXPECT_FALSE(fm->gradePlus->gameObject().activeSelf());
    // Raised for the presentation; closing the popup brings back 30.
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    // Six pops, the counting sound before the total, the grade's sound last.
    auto names = rec->clipNames();
    EXPECT_EQ(names,
              (std::vector<std::string>{"pop", "pop", "pop", "pop", "pop", "pop", "counting", "gradePop"}));
}

TEST_F(ResultsPopup, BadgePartsByGrade) {
    struct Case {
        int tap;
        const char* root;
        bool plus, plusPlus;
        const char* plusSprite;
    };
    // The two plus signs are separate images: the best grade of a letter shows both, the middle
    // one only the first, the lowest neither. Both letters use the same pair of images, so the
    // sprite has to change with the letter.
    const Case cases[] = {{3000, "a_bg", true, true, "a_plus"}, {2500, "a_bg", true, false, "a_plus"},
                          {1000, "a_bg", false, false, ""},     {850, "b_bg", true, true, "b_plus"},
                          {700, "b_bg", true, false, "b_plus"}, {0, "b_bg", false, false, ""}};
    for (const auto& c : cases) {
        game->activeScore = c.tap;
        // With no time left the tap score is the whole total, so each case picks its grade
        // directly.
        game->time = 0;
        // Clears the sprite of the case before, so that an old a_plus cannot pass for one set by
        // this opening.
        fm->gradePlus->sprite = engine::Sprite();
        present(5);
        EXPECT_EQ(fm->gradeRoot->sprite, engine::Sprite(c.root)) << c.tap;
        EXPECT_TRUE(fm->gradeLetter->gameObject().activeSelf());
        EXPECT_EQ(fm->gradePlus->gameObject().activeSelf(), c.plus) << c.tap;
        EXPECT_EQ(fm->gradePlusPlus->gameObject().activeSelf(), c.plusPlus) << c.tap;
        EXPECT_EQ(fm->gradePlus->sprite, engine::Sprite(c.plusSprite)) << c.tap;
        EXPECT_EQ(fm->timePoints->Text->text, "0") << "no time left still shows the line";
        // The next present() needs a change from off to on to start the presentation again.
        popup->SetActive(false);
    }
}

TEST_F(ResultsPopup, ClosingResetsAndReopeningCountsFromZero) {
    game->activeScore = 900;
    game->time = 10;
    present(5);
    popup->SetActive(false);
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
    // Both the value and the text go back to 0; a value left over would become the starting point
    // of the next count.
    EXPECT_EQ(fm->totalPoints->Value(), 0);
    EXPECT_EQ(fm->totalPoints->Text->text, "0");
    game->activeScore = 1200;
    // Ticks only until the number appears, because it shows its first step in that same frame and
    // another tick would move it on. 1200 / 30 = 40, while a count from the old 900 would begin
    // with 910.
    popup->SetActive(true);
    while (!fm->tapPoints->gameObject().activeSelf()) scene.tick(kFrame);
    EXPECT_EQ(fm->tapPoints->Text->text, "40") << "the first step of a count from 0 to 1200";
}

TEST_F(ResultsPopup, ClosedBeforeTheEndShowsNoButton) {
    game->activeScore = 100;
    // At 2 s the time points are up but the plus, due at 2.35 s, is not. The 4 s after closing go
    // well past the button's 4.53 s, so a sequence still running would show it.
    present(2);
    popup->SetActive(false);
    run(4);
    EXPECT_FALSE(fm->nextLevelButton->activeSelf());
}

TEST_F(ResultsPopup, RewardLineScalesInAfterAFifthOfASecond) {
    engine::GameObject* reward = popup->find("RewardArea");
    auto* anim = reward->GetComponent<engine::Animator>();
    anim->states = {{"idle", {}, 1, ""}, {"show", {}, 1, ""}};
    // The transition is tied to "scale", so reaching "show" tells that the reward line has started
    // its animation.
    anim->transitions = {{"", "show", "scale", "", 0}};
    popup->SetActive(true);
    // Zero scale keeps the line out of sight until the animation starts.
    EXPECT_EQ(reward->transform().localScale().x, 0);
    EXPECT_EQ(reward->GetComponent<rewardArea>()->goldText->formatString, "+VVV Gold");
    // Five frames make 0.167 s, just under the delay of 0.2 s; the three frames of the next run()
    // bring it to 0.267 s.
    run(0.15f);
    EXPECT_EQ(anim->currentState(), "idle");
    run(0.1f);
    EXPECT_EQ(anim->currentState(), "show");
}

TEST_F(ResultsPopup, TutorialInstanceOnlyRecordsTheMode) {
    // Set before opening, since the popup decides on opening whether to present anything.
    fm->isTutorialCompletePopup = true;
    GameMode ranked;
    ranked.gameType = GameMode::GameType::ranked;
    game->ActiveGameMode = ranked;
    // Hidden by hand because SetUp() leaves it on and this instance does not touch it. If the
    // presentation ran after all, the button would appear within the 6 s.
    fm->nextLevelButton->SetActive(false);
    present(6);
    EXPECT_TRUE(fm->activeGameMode().isRanked());
    EXPECT_FALSE(fm->nextLevelButton->activeSelf());
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
    EXPECT_TRUE(rec->clipNames().empty());
}

}  // namespace
