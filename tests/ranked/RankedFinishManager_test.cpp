// The ranked results popup: grades from the rank's percentile, the timed presentation, the closing
// chance, the popup without a result, and the details button's event.
#include "ranked/RankedFinishManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "RankedFixture.h"
#include "ranked/DetailsPopupUI.h"
#include "ranked/GameRankUserItemUI.h"
#include "services/RemoteConfig.h"
#include "shell/animatedNumber.h"

namespace {

using G = RankedFinishManager::grade;

// The percentile is (rank - 1) / players * 100, so rank 1 gives 0 whatever the number of players,
// as long as there is one. The bounds belong to the better grade: 2 of 20 is exactly 5 and still
// A_plus_plus, 2 of 10 is exactly 10 and still A_plus. With no players the division gives no
// usable number, and the grade falls through to B.
TEST(RankedGrade, PercentileOfTheRankGivesTheGrade) {
    struct Case {
        int rank, players;
        G grade;
    };
    const Case cases[] = {
        {1, 1, G::A_plus_plus},
        {1, 1000, G::A_plus_plus},
        {2, 10, G::A_plus},
        {3, 10, G::B_plus_plus},
        {4, 10, G::B_plus},
        {5, 10, G::B},
        {2, 20, G::A_plus_plus},
        {3, 20, G::A_plus},
        {14, 100, G::A},
        // 6 / 40 = 0.15 and times 100 lands just above 15 in single precision.
        {7, 40, G::B_plus_plus},
        // No players: not a number (rank 1) or infinite.
        {1, 0, G::B},
        {2, 0, G::B},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RankedFinishManager::GetGrade(RankedFinishManager::Percentile(c.rank, c.players)), c.grade)
            << "rank " << c.rank << " of " << c.players;
    // Pins down why 7 of 40 is not an A. If the arithmetic were changed to double or reordered,
    // the result could land on the other side of 15 and change the grade.
    EXPECT_GT(RankedFinishManager::Percentile(7, 40), 15.0f);
    EXPECT_TRUE(std::isnan(RankedFinishManager::Percentile(1, 0)));
}

// Builds the whole results popup switched off, with a details popup beside it that is also off.
// Tests open it through show and then move the time on with run, as the parts appear one after
// another.
class RankedResults : public RankedFixture {
  protected:
    void SetUp() override {
        RankedFixture::SetUp();
        build();
        scene.beginBuild();
        addRankManager()->setEnabled(false);
        engine::GameObject* popup = object("RankedResults", nullptr, false);
        rfm = popup->AddComponent<RankedFinishManager>();
        // The text is added before the number component, so the label is already on the object
        // when the counter arrives.
        auto number = [&](const char* name) {
            engine::GameObject* o = object(name, popup);
            o->AddComponent<engine::Text>();
            return o->AddComponent<animatedNumber>();
        };
        rfm->rank = number("Rank");
        rfm->totalPlayers = number("TotalPlayers");
        rfm->scoreSecond = number("Seconds");
        rfm->scoreMs = number("Ms");
        rfm->rankIcon = object("RankIcon", popup);
        rfm->scoreIcon = object("ScoreIcon", popup);
        rfm->rankDesc = label("RankDesc", popup);
        rfm->m_audio = object("OneShot", nullptr, false);
        rfm->activeLevelText = label("Level", popup);
        rfm->nextLevelButton = object("Next", popup);
        rfm->detailsButton = object("Details", popup);
        rfm->homeButton = object("Home", popup);
        auto image = [&](const char* name) { return object(name, popup)->AddComponent<engine::Image>(); };
        rfm->gradeRoot = image("GradeRoot");
        rfm->gradeLetter = image("GradeLetter");
        rfm->gradePlus = image("GradePlus");
        rfm->gradePlusPlus = image("GradePlusPlus");
        rfm->gradeA_BG = "a_bg.png";
        rfm->gradeA_Letter = "a.png";
        rfm->gradeA_Plus = "a_plus.png";
        rfm->gradeB_BG = "b_bg.png";
        rfm->gradeB_Letter = "b.png";
        rfm->gradeB_Plus = "b_plus.png";
        engine::GameObject* details = object("DetailsPopup", nullptr, false);
        rfm->detailsPopupUI = details->AddComponent<DetailsPopupUI>();
        rfm->detailsPopupUI->title = label("Title", details);
        engine::GameObject* tpl = object("Row", object("List", details), false);
        // The ranking event opens this popup for real, so it needs a title and a row template even
        // though no test here looks at its rows.
        rfm->detailsPopupUI->exampleGameRankUserItemUI = tpl->AddComponent<GameRankUserItemUI>();
        scene.endBuild();
    }
    // The popup is switched on before Setup, so the presentation starts on an active object. A
    // null result stands for a game whose result did not arrive.
    void show(std::shared_ptr<EndGameResult> result) {
        rfm->gameObject().SetActive(true);
        rfm->Setup(std::move(result));
    }
    // A reference to an object is asked directly, one to a component through its object. The plain
    // overload wins over the template for an object reference, so both kinds can be mixed in one
    // check.
    bool on(const engine::Ref<engine::GameObject>& o) const { return o->activeSelf(); }
    template <class C>
    bool on(const engine::Ref<C>& c) const {
        return c->gameObject().activeSelf();
    }
    RankedFinishManager* rfm;
};

// The checks follow the running total of the waits, noted beside each run. At every stop the parts
// that are due must be on and a later one still off, so a change to one delay shifts all the stops
// behind it.
TEST_F(RankedResults, PresentationShowsEachPartInItsOrderAndEndsWithTheDetailsButton) {
    store.SetInt("activeRankedLevel", 2);  // below 3: no interstitial, whatever the draw
    // The arguments are time in ms, rank, players and level. 83456 ms is counted up as 83 and 456
    // in two separate numbers, and rank 2 of 10 is percentile 10, hence A_plus with the single
    // plus only.
    show(std::make_shared<EndGameResult>(83456, 2, 10, 7));
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_EQ(rfm->activeLevelText->text, "7");
    EXPECT_FALSE(on(rfm->rankIcon) || on(rfm->rank) || on(rfm->gradeRoot) || on(rfm->nextLevelButton) ||
                 on(rfm->detailsButton) || on(rfm->homeButton));
    EXPECT_EQ(rfm->activeGrade, G::A_plus);

    run(0.3f);
    EXPECT_TRUE(on(rfm->rankIcon));
    EXPECT_FALSE(on(rfm->rank));
    run(0.6f);  // 0.9 s: both counters started, the time icon shown
    EXPECT_TRUE(on(rfm->rank) && on(rfm->totalPlayers) && on(rfm->scoreIcon));
    EXPECT_EQ(rfm->rank->Value(), 2);
    EXPECT_EQ(rfm->totalPlayers->Value(), 10);
    run(2.0f);  // 2.9 s: counting the time
    EXPECT_EQ(rfm->scoreSecond->Value(), 83);
    EXPECT_EQ(rfm->scoreMs->Value(), 456);
    EXPECT_FALSE(on(rfm->rankDesc));
    run(0.5f);  // 3.4 s
    EXPECT_TRUE(on(rfm->rankDesc));
    EXPECT_EQ(rfm->rankDesc->text, "Your rank is 2 out of 10");
    EXPECT_FALSE(on(rfm->gradeRoot));
    run(0.7f);  // 4.1 s (each wait ends on a frame): the grade, the next-game and home buttons
    EXPECT_TRUE(on(rfm->gradeRoot) && on(rfm->gradeLetter) && on(rfm->gradePlus));
    EXPECT_FALSE(on(rfm->gradePlusPlus));
    EXPECT_EQ(rfm->gradeRoot->sprite.path, "a_bg.png");
    EXPECT_EQ(rfm->gradePlus->sprite.path, "a_plus.png");
    EXPECT_TRUE(on(rfm->nextLevelButton));
    EXPECT_TRUE(on(rfm->homeButton));
    EXPECT_FALSE(on(rfm->detailsButton));
    run(0.5f);
    EXPECT_TRUE(on(rfm->detailsButton));

    // The higher frame rate lasts only while the popup is open; closing it has to put 30 back.
    rfm->gameObject().SetActive(false);
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
}

// Without a result the level comes from the stored one less one, so 5 gives "4". The five seconds
// outlast the full presentation, so a part that came on late would be noticed too.
TEST_F(RankedResults, WithoutAResultOnlyHomeAndTheNextGameAreOffered) {
    store.SetInt("activeRankedLevel", 5);
    show(nullptr);
    run(5);
    EXPECT_TRUE(on(rfm->homeButton));
    EXPECT_TRUE(on(rfm->nextLevelButton));
    EXPECT_FALSE(on(rfm->detailsButton) || on(rfm->rankIcon) || on(rfm->rank) || on(rfm->rankDesc) ||
                 on(rfm->gradeRoot));
    EXPECT_EQ(rfm->activeLevelText->text, "4");

    // A later game with a result starts from every part hidden again.
    show(std::make_shared<EndGameResult>(1000, 1, 1, 5));
    EXPECT_FALSE(on(rfm->homeButton) || on(rfm->nextLevelButton));
}

// The same event is raised twice with the same list. While the results are closed it must do
// nothing, or the details would open over another screen.
TEST_F(RankedResults, TheRankingEventOpensTheDetailsOnlyWhileTheResultsAreShown) {
    ranks->GameRankUsers =
        std::make_shared<std::vector<GameRankUser>>(std::vector<GameRankUser>{rankUser("x", 1, 1)});
    RankManager::OnGameRankUsersUpdated.raise();
    EXPECT_FALSE(rfm->detailsPopupUI->gameObject().activeSelf());
    show(std::make_shared<EndGameResult>(1000, 1, 1, 5));
    RankManager::OnGameRankUsersUpdated.raise();
    EXPECT_TRUE(rfm->detailsPopupUI->gameObject().activeSelf());
}

// The limit for an interstitial is the level times the multiplier, at most 40: level 4 gives 9.6,
// level 20 would give 48 and is cut to 40. A first draw below it shows the advert and ends there;
// otherwise a second draw below 20 asks for a rating.
TEST_F(RankedResults, ClosingChanceShowsAnInterstitialOrAsksForARating) {
    struct Case {
        int level;
        std::deque<int> draws;
        int rates;  // rate hook calls
        // Tells the two outcomes without a rating apart: one draw left means an interstitial, none
        // left means that neither happened.
        size_t drawsLeft;
    };
    RemoteConfig::adsMultiplier = 2.4f;
    const Case cases[] = {
        {4, {9, 0}, 0, 1},                       // 9 < 9.6: interstitial, no second draw
        {4, {10, 19}, 1, 0},                     // second draw below 20: rate
        {4, {10, 20}, 0, 0}, {2, {0, 5}, 1, 0},  // below level 3 never an interstitial
        {20, {39, 0}, 0, 1},                     // capped at 40
        {20, {40, 0}, 1, 0},
    };
    for (const auto& c : cases) {
        // The count lives in the store and would carry over from the previous case.
        store.SetInt("isRatePressed", 0);
        std::deque<int> draws = c.draws;
        // The draws come from the case's list instead of a random source, which makes the outcome
        // fixed. Two are supplied, so ClosingChance may take no more than two.
        RankedFinishManager::ClosingChance(c.level, [&] {
            int d = draws.front();
            draws.pop_front();
            return d;
        });
        EXPECT_EQ(store.GetInt("isRatePressed", 0), c.rates)
            << "level " << c.level << " first draw " << c.draws[0];
        EXPECT_EQ(draws.size(), c.drawsLeft) << "level " << c.level << " first draw " << c.draws[0];
    }
}

}  // namespace
