// The leaderboard, latest-games, live-feed and per-game ranking views: rebuilds, podium, own rows,
// numbering and the texts of each row.
#include "ranked/RankListUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "RankedFixture.h"
#include "platform/ui/Tween.h"
#include "ranked/DetailsPopupUI.h"
#include "ranked/GameRankUserItemUI.h"
#include "ranked/GlobalThreeItemUI.h"
#include "ranked/LatestGameItemUI.h"
#include "ranked/LatestGamesUI.h"
#include "ranked/RankItemUI.h"
#include "ranked/TopRankItemUI.h"
#include "server/SocketManager.h"

namespace {

// ScoreText takes the score as text and must not go through a double: 2.5000000000000000001 would
// collapse to 2.5 there and give 2, while the digits say 3. Exact halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
TEST(RankItemUIText, ScoreIsRoundedHalfToEvenWithSeparatorsAndZeroWithoutANumber) {
    struct Case {
        const char *score, *shown;
    };
    // The whole text has to be a decimal number, or the row shows 0: a trailing letter, a leading
    // blank, a hex prefix and an exponent without digits all fail. A leading plus and leading
    // zeros are accepted. A value that rounds to zero from below loses its sign, so -0.4 gives 0,
    // and 999.5 gains a separator because it is grouped after rounding.
    const Case cases[] = {{"2.5", "2"},
                          {"3.5", "4"},
                          {"66.67", "67"},
                          {"1234567.5", "1,234,568"},
                          {"0", "0"},
                          {"-1.5", "-2"},
                          {"", "0"},
                          {"abc", "0"},
                          {"12abc", "0"},
                          {"nan", "0"},
                          {"inf", "0"},
                          {"0x10", "0"},
                          {"1e3", "1,000"},
                          {" 5", "0"},
                          // Exact past what a double holds, and halves decided by every digit behind them.
                          {"9007199254740993", "9,007,199,254,740,993"},
                          {"123456789012345678901234567890", "123,456,789,012,345,678,901,234,567,890"},
                          {"9007199254740992.5", "9,007,199,254,740,992"},
                          {"9007199254740993.5", "9,007,199,254,740,994"},
                          {"2.5000000000000000001", "3"},
                          {"999.5", "1,000"},
                          {"-0.4", "0"},
                          {"0.5", "0"},
                          {".5", "0"},
                          {"5e-1", "0"},
                          {"15e-1", "2"},
                          {"1.5e3", "1,500"},
                          {"+7", "7"},
                          {"007", "7"},
                          {"1e", "0"},
                          {"-", "0"},
                          {".", "0"},
                          {"1e999", "0"},
                          {"1e-999", "0"}};
    // The input is printed in quotes so that the empty text and the one with a leading blank can
    // be told apart in a failure.
    for (const auto& c : cases) EXPECT_EQ(RankItemUI::ScoreText(c.score), c.shown) << "\"" << c.score << "\"";
}

// ScoreText takes milliseconds while DifferenceText and GetTimeColor take a difference in seconds.
// Mixing the two units would be wrong by a factor of 1000 and still compile, as all of them accept
// a float.
TEST(GameRankUserItemUIText, TimesDifferencesAndColours) {
    EXPECT_EQ(GameRankUserItemUI::ScoreText(83456), "83 sec 456 ms");
    // The fraction of a millisecond is cut off, not rounded, or this would read 988 ms.
    EXPECT_EQ(GameRankUserItemUI::ScoreText(987.6f), "0 sec 987 ms");
    EXPECT_EQ(GameRankUserItemUI::ScoreText(0), "0 sec 0 ms");
    EXPECT_EQ(GameRankUserItemUI::ScoreText(NAN), "0 sec 0 ms");
    // Only the seconds carry the sign: -1500 splits into -1 and 500, not -1 and -500.
    EXPECT_EQ(GameRankUserItemUI::ScoreText(-1500), "-1 sec 500 ms");
    // The largest int, 2147483647, divided by 1000 gives the 2147483 seconds. Only the first 12
    // characters are compared, which is the text up to the milliseconds, so their value is left
    // open.
    EXPECT_EQ(GameRankUserItemUI::ScoreText(1e30f).substr(0, 12), "2147483 sec ");  // clamped, not undefined

    EXPECT_EQ(GameRankUserItemUI::DifferenceText(1.5f), "+1.5 sec");
    EXPECT_EQ(GameRankUserItemUI::DifferenceText(-0.25f), "-0.25 sec");
    // No difference gives an empty text, not "+0 sec". The own row relies on this, since its
    // difference to itself is zero.
    EXPECT_EQ(GameRankUserItemUI::DifferenceText(0), "");
    EXPECT_EQ(GameRankUserItemUI::DifferenceText(NAN), "");

    using C = GameRankUserItemUI::Color32;
    // A positive difference means slower than the own time and is red, a negative one is faster
    // and green. One thousandth of a second is enough, so there is no neutral band around zero;
    // zero itself and not-a-number stay white.
    EXPECT_EQ(GameRankUserItemUI::GetTimeColor(0.001f), (C{255, 0, 0, 255}));
    EXPECT_EQ(GameRankUserItemUI::GetTimeColor(-3), (C{0, 255, 0, 255}));
    EXPECT_EQ(GameRankUserItemUI::GetTimeColor(0), (C{255, 255, 255, 255}));
    EXPECT_EQ(GameRankUserItemUI::GetTimeColor(NAN), (C{255, 255, 255, 255}));
}

// Builds a switched-off board with three podium places and one row template, then opens it with a
// made-up list. Each test sets the data first and opens the board afterwards, because the rows are
// built from what RankManager holds at that moment.
class Leaderboard : public RankedFixture {
  protected:
    // The board is created inactive so that nothing is built before show has supplied a list.
    // RankManager is switched off for the same reason: its own fetch must not replace the lists
    // set by hand.
    void SetUp() override {
        RankedFixture::SetUp();
        scene.beginBuild();
        addRankManager()->setEnabled(false);
        engine::GameObject* board = object("Leaderboard", nullptr, false);
        view = board->AddComponent<RankListUI>();
        engine::GameObject* tpl = rowTemplate(board, "Row", {"Name", "Score", "Rank"});
        tpl->transform().SetSiblingIndex(0);
        // Rows are looked for in the template's parent, where the copies are placed. The template
        // itself is inactive, so rows() passes over it and the counts hold built rows only.
        list = tpl->parent();
        auto* item = tpl->AddComponent<RankItemUI>();
        item->username = textOf(tpl, "Name");
        item->score = textOf(tpl, "Score");
        item->rank = textOf(tpl, "Rank");
        item->flag = object("Flag", tpl)->AddComponent<engine::Image>();
        item->ownHighlight = object("Own", tpl, false);
        view->exampleRankItemUI = item;
        for (const char* place : {"First", "Second", "Third"}) {
            engine::GameObject* p = object(place, board);
            auto* top = p->AddComponent<TopRankItemUI>();
            top->username = label("Name", p);
            top->score = label("Score", p);
            // A marker no test user has as a name, so a place that was left alone can be told from
            // one that was written.
            top->username->text = "old";
            view->topRankItems.push_back(top);
        }
        scene.endBuild();
    }
    // User i gets the name U(i+1) and the score 100-i, so the list is already in rank order and
    // the number in the name equals the rank. ownAt is an index from zero, or -1 for no own user:
    // show(8, 5) makes U6 the own user and passes the rank 6.
    void show(int users, int ownAt = -1) {
        std::vector<User> list;
        for (int i = 0; i < users; ++i)
            list.push_back(
                user("id" + std::to_string(i), "U" + std::to_string(i + 1), std::to_string(100 - i)));
        std::optional<User> own;
        if (ownAt >= 0) own = list[size_t(ownAt)];
        ranks->RankUI = std::make_shared<RankUI>(list, ownAt + 1, own);
        // Switching off first makes this a real opening even when the board is already on from an
        // earlier call.
        view->gameObject().SetActive(false);
        view->gameObject().SetActive(true);
        // Destroyed rows leave the list when the frame ends, so the rows may be read only after
        // this tick.
        scene.tick(kFrame);
    }
    // Reads one label from each visible row in display order, so a comparison checks the order and
    // the number of rows as well as the texts.
    std::vector<std::string> column(const std::string& name) {
        std::vector<std::string> out;
        for (auto* r : rows(list)) out.push_back(textOf(r, name)->text);
        return out;
    }
    std::string podium(int i) { return view->topRankItems[size_t(i)]->username->text; }
    RankListUI* view;
    engine::GameObject* list;
};

// With five users the podium uses up U1 to U3, and the first row therefore starts at rank 4, not
// at 1.
TEST_F(Leaderboard, PodiumTakesTheFirstThreeAndRowsTheRest) {
    show(5);
    EXPECT_EQ(podium(0), "U1");
    EXPECT_EQ(podium(1), "U2");
    EXPECT_EQ(podium(2), "U3");
    EXPECT_EQ(view->topRankItems[0]->score->text, "100");
    EXPECT_EQ(column("Rank"), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(column("Name"), (std::vector<std::string>{"U4", "U5"}));

    // Opening it again leaves one set of rows.
    show(5);
    EXPECT_EQ(column("Rank").size(), 2u);
}

// With two users the third place is not cleared: it still holds the marker text from SetUp.
TEST_F(Leaderboard, FewerThanThreeKeepTheOtherPlacesAndBuildNoRows) {
    show(2);
    EXPECT_EQ(podium(0), "U1");
    EXPECT_EQ(podium(1), "U2");
    EXPECT_EQ(podium(2), "old");
    EXPECT_TRUE(column("Rank").empty());
}

// Index 5 is rank 6. The rows would run from 4 to 8, but the own one is moved to the front and not
// repeated at its usual place, which gives 6, 4, 5, 7, 8. Each row keeps its true rank, so the
// numbers can't be taken from the row's position.
TEST_F(Leaderboard, TheOwnRowComesFirstWithItsRankAndIsMarked) {
    show(8, 5);
    EXPECT_EQ(column("Rank"), (std::vector<std::string>{"6", "4", "5", "7", "8"}));
    std::vector<bool> marked;
    for (auto* r : rows(list)) marked.push_back(r->find("Own")->activeSelf());
    EXPECT_EQ(marked, (std::vector<bool>{true, false, false, false, false}));
}

// The board is filled first so that there are rows to clear. A missing leaderboard removes them at
// the next opening, while the podium goes on showing the last known names.
TEST_F(Leaderboard, NoLeaderboardClearsTheRowsAndKeepsThePodium) {
    show(5);
    ranks->RankUI = nullptr;
    view->gameObject().SetActive(false);
    view->gameObject().SetActive(true);
    scene.tick(kFrame);
    EXPECT_TRUE(column("Rank").empty());
    EXPECT_EQ(podium(0), "U1");
}

// Sets up the list of recent games with one row template and a replay popup, both switched off.
// The view stays off until a test has put its games into RankManager.
class LatestGames : public RankedFixture {
  protected:
    void SetUp() override {
        RankedFixture::SetUp();
        scene.beginBuild();
        addRankManager()->setEnabled(false);
        engine::GameObject* root = object("LatestGames", nullptr, false);
        view = root->AddComponent<LatestGamesUI>();
        view->popup = object("ReplayPopup", nullptr, false);
        engine::GameObject* tpl = rowTemplate(root, "Row", {"Level", "Rank", "Score", "Date"});
        list = tpl->parent();
        auto* item = tpl->AddComponent<LatestGameItemUI>();
        item->level = textOf(tpl, "Level");
        item->rank = textOf(tpl, "Rank");
        item->score = textOf(tpl, "Score");
        item->date = textOf(tpl, "Date");
        view->exampleLatestGameItemUI = item;
        scene.endBuild();
    }
    LatestGamesUI* view;
    engine::GameObject* list;
};

TEST_F(LatestGames, RowShowsLevelRankTimeAndAgeAndItsReplayPicksTheLevel) {
    using namespace std::chrono;
    GameData game;
    game.Level = 12;
    game.Rank = 3;
    game.TotalPlayers = 8;
    game.TotalTime = 45123;
    // The five extra minutes show that the age is cut to whole hours: 2 h 5 min reads as 2 hours.
    auto ended = system_clock::now() - hours(2) - minutes(5);
    // The record keeps its end date as ISO text, so the time goes through the same form that a
    // server reply would have.
    game.EndDate =
        engine::DateTime::FromUtc(duration_cast<milliseconds>(ended.time_since_epoch()).count()).toIso();
    // The second game differs only in its level, so the row whose replay button was pressed can be
    // recognised by the level it selects.
    GameData other = game;
    other.Level = 4;
    ranks->LatestGames = std::make_shared<std::vector<GameData>>(std::vector<GameData>{game, other});
    view->gameObject().SetActive(true);
    scene.tick(kFrame);
    auto built = rows(list);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(textOf(built[0], "Level")->text, "12");
    EXPECT_EQ(textOf(built[0], "Rank")->text, "3 / 8");
    EXPECT_EQ(textOf(built[0], "Date")->text, "2 hours ago");
    // Here the time is shown in seconds with a fraction, 45123 / 1000 = 45.123, unlike the split
    // into sec and ms in the per-game ranking.
    EXPECT_EQ(textOf(built[0], "Score")->text, "45.123 sec");
    EXPECT_EQ(textOf(built[1], "Level")->text, "4");

    // The press goes to a built row, not the template, so it also proves that the copy is tied to
    // its own game and to the view that owns the popup.
    built[0]->GetComponent<LatestGameItemUI>()->OnReplayButton();
    EXPECT_EQ(view->selectedLevel, 12);
    EXPECT_TRUE(view->popup->activeSelf());

    // A failed fetch leaves no rows at the next opening.
    ranks->LatestGames = nullptr;
    view->gameObject().SetActive(false);
    view->gameObject().SetActive(true);
    scene.tick(kFrame);
    EXPECT_TRUE(rows(list).empty());
}

// Sets up the ranking of one game, with the stored user ID "me" deciding which entry counts as the
// own one. The popup starts off and is opened through open.
class Details : public RankedFixture {
  protected:
    void SetUp() override {
        RankedFixture::SetUp();
        scene.beginBuild();
        addRankManager()->setEnabled(false);
        engine::GameObject* root = object("Details", nullptr, false);
        view = root->AddComponent<DetailsPopupUI>();
        view->title = label("Title", root);
        engine::GameObject* tpl = rowTemplate(root, "Row", {"Rank", "Name", "Score", "Time"});
        list = tpl->parent();
        auto* item = tpl->AddComponent<GameRankUserItemUI>();
        item->rank = textOf(tpl, "Rank");
        item->username = textOf(tpl, "Name");
        item->score = textOf(tpl, "Score");
        item->time = textOf(tpl, "Time");
        item->timeBadge = object("Badge", tpl);
        item->ownHighlight = object("Own", tpl, false);
        view->exampleGameRankUserItemUI = item;
        scene.endBuild();
        store.SetString("userID", "me");
        // The stored level is the next one to play, so the title shows one less: 8 stored gives
        // "Level 7".
        store.SetInt("activeRankedLevel", 8);
    }
    // Puts the entries in place before switching the popup on, as the rows are built at the
    // opening. The switch off beforehand makes a second call rebuild them.
    void open(std::vector<GameRankUser> entries) {
        ranks->GameRankUsers = std::make_shared<std::vector<GameRankUser>>(std::move(entries));
        view->gameObject().SetActive(false);
        view->gameObject().SetActive(true);
        scene.tick(kFrame);
    }
    std::vector<std::string> column(const std::string& name) {
        std::vector<std::string> out;
        for (auto* r : rows(list)) out.push_back(textOf(r, name)->text);
        return out;
    }
    DetailsPopupUI* view;
    engine::GameObject* list;
};

// The own entry has rank 7 and is second in the list, so numbering counts from there: 6 above, 8
// below. The server's ranks 2 and 9 for the others are not shown. The differences are their time
// minus the own one in seconds, so (20500 - 22000) / 1000 = -1.5.
TEST_F(Details, RowsAreNumberedFromTheOwnRankWithDifferencesToTheOwnTime) {
    open({rankUser("a", 2, 20500), rankUser("me", 7, 22000), rankUser("b", 9, 23500)});
    EXPECT_EQ(view->title->text, "Level 7");
    EXPECT_EQ(column("Rank"), (std::vector<std::string>{"6", "7", "8"}));
    EXPECT_EQ(column("Time"), (std::vector<std::string>{"-1.5 sec", "", "+1.5 sec"}));
    EXPECT_EQ(column("Score"), (std::vector<std::string>{"20 sec 500 ms", "22 sec 0 ms", "23 sec 500 ms"}));
    auto built = rows(list);
    // Label colours are floats from 0 to 1. Full green marks the faster player; for the slower one
    // red is full and green must be zero, since red and green both full would be yellow.
    EXPECT_EQ(textOf(built[0], "Time")->color.g, 1.0f);
    EXPECT_EQ(textOf(built[2], "Time")->color.r, 1.0f);
    EXPECT_EQ(textOf(built[2], "Time")->color.g, 0.0f);
    engine::Color orange = textOf(built[1], "Name")->color;
    // The own name is coloured orange, whose green part is 165 of 255.
    EXPECT_FLOAT_EQ(orange.g, 165 / 255.0f);
    EXPECT_EQ(textOf(built[0], "Name")->color.g, 1.0f);  // others keep the template's colour
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 1);    // only the own row pulses
    ASSERT_TRUE(view->_myUser);
    // The own row is marked, and shows no badge for a difference it does not have.
    std::vector<bool> own, badge;
    for (auto* r : built) {
        own.push_back(r->find("Own")->activeSelf());
        badge.push_back(r->find("Badge")->activeSelf());
    }
    EXPECT_EQ(own, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(badge, (std::vector<bool>{true, false, true}));

    // A second opening rebuilds every row; the old pulse ends with its row.
    open({rankUser("me", 1, 1000), rankUser("a", 2, 2000)});
    EXPECT_EQ(column("Rank"), (std::vector<std::string>{"1", "2"}));
    // One more frame passes before counting, so that the pulse of the destroyed row has ended.
    // Were it still running, the count would be 2.
    scene.tick(kFrame);
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 1);
}

// No entry has the ID "me", so there is neither a rank to count from nor a time to compare with.
// The rows then fall back to the ranks 4 and 5 they came with, leave the time column empty, and
// none of them pulses.
TEST_F(Details, WithoutTheOwnEntryRowsShowTheServersRanksAndNoDifferences) {
    open({rankUser("a", 4, 20500), rankUser("b", 5, 23500)});
    EXPECT_FALSE(view->_myUser);
    EXPECT_EQ(column("Rank"), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(column("Time"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 0);
}

TEST_F(RankedFixture, LiveFeedRebuildKeepsOldRowsForAnEmptyListAndFollowsTheList) {
    build();
    scene.beginBuild();
    addRankManager()->setEnabled(false);
    engine::GameObject* tpl = addFeedRowTemplate();
    scene.endBuild();
    // Makes n entries named F0, F1 and so on, with levels counting up from 3, all with rank 1 of 2
    // and dated now. Row 1 therefore has to name level 4.
    auto feed = [](int n) {
        auto list = std::make_shared<std::vector<GlobalThreeItem>>();
        for (int i = 0; i < n; ++i)
            list->emplace_back(user("u" + std::to_string(i), "F" + std::to_string(i), "0", "DE"), 3 + i, 1, 2,
                               engine::DateTime::UtcNow());
        return list;
    };
    engine::GameObject* container = tpl->parent();
    ranks->GlobalThreeItems = feed(5);
    RankManager::OnGlobalThreeListUpdated.raise();
    scene.tick(kFrame);
    ASSERT_EQ(rows(container).size(), 5u);
    // Going from five entries to three shows that the old rows are replaced: adding to them would
    // leave eight.
    ranks->GlobalThreeItems = feed(3);
    RankManager::OnGlobalThreeListUpdated.raise();
    scene.tick(kFrame);
    auto built = rows(container);
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(textOf(built[0], "Name")->text, "F0");
    EXPECT_EQ(textOf(built[0], "Date")->text, "just now");
    EXPECT_EQ(textOf(built[1], "Desc")->text, "completed level <b>4</b> with rank <b>1/2</b>");
    // Compares the pointers, not the contents: the menu has to hold the very list that RankManager
    // holds.
    EXPECT_EQ(mm->_globalThreeItems, ranks->GlobalThreeItems);

    // Null and empty lists keep the rows and still hide the loading indicator.
    for (auto list : {std::shared_ptr<std::vector<GlobalThreeItem>>(), feed(0)}) {
        // Switched on again in each round, as otherwise the second round would pass on the first
        // one's result.
        feedLoading->SetActive(true);
        ranks->GlobalThreeItems = list;
        RankManager::OnGlobalThreeListUpdated.raise();
        scene.tick(kFrame);
        EXPECT_EQ(rows(container).size(), 3u);
        EXPECT_FALSE(feedLoading->activeSelf());
    }
}

// A flood of socket events: each costs a fixed amount, and the rows are rebuilt once per frame, not
// once per event.
TEST_F(RankedFixture, TenThousandGameEndsInOneFrameRebuildTheFeedOnce) {
    build();
    scene.beginBuild();
    addRankManager()->setEnabled(false);
    engine::GameObject* tpl = addFeedRowTemplate();
    scene.endBuild();
    // Three older entries fill the feed, so each new game has to push one out for the list to stay
    // three long.
    ranks->GlobalThreeItems = std::make_shared<std::vector<GlobalThreeItem>>(
        3, GlobalThreeItem(user("old", "Old"), 3, 1, 2, engine::DateTime::UtcNow()));
    RankManager::OnGlobalThreeListUpdated.raise();
    scene.tick(kFrame);
    engine::GameObject* container = tpl->parent();
    ASSERT_EQ(rows(container).size(), 3u);

    const int events = 10000;
    // Each event is a JSON array with a single entry. The level runs from 4 to 13 in turn, and the
    // last event, 9999, gets 4 + 9 = 13, which the text of the first row is checked against.
    for (int i = 0; i < events; ++i)
        SocketManager::HandleGameEnd(R"([{"userID":{"_id":"e)" + std::to_string(i) + R"(","username":"E)" +
                                     std::to_string(i) + R"("},"rank":1,"totalPlayers":2,"level":)" +
                                     std::to_string(4 + i % 10) +
                                     R"(,"end_date":"2026-12-27T10:00:00.000Z"}])");
    // Handling an event only queues work for the main thread, one action per event. None of it has
    // run before the tick.
    ASSERT_EQ(main_manager::RunOnMainThread.size(), size_t(events));
    // Two probe objects bracket the frame. Their instance IDs count up, so the gap between them
    // less one is the number of objects made during the tick.
    uint64_t before = scene.createObject("Probe")->instanceId();
    scene.tick(kFrame);
    uint64_t made = scene.createObject("Probe")->instanceId() - before - 1;

    EXPECT_EQ(main_manager::RunOnMainThread.size(), 0u);
    auto built = rows(container);
    ASSERT_EQ(built.size(), 3u);
    // The newest entry comes first, so the last three events stand in reverse order and the older
    // ones are gone.
    EXPECT_EQ(textOf(built[0], "Name")->text, "E9999");
    EXPECT_EQ(textOf(built[1], "Name")->text, "E9998");
    EXPECT_EQ(textOf(built[2], "Name")->text, "E9997");
    EXPECT_EQ(textOf(built[0], "Desc")->text, "completed level <b>13</b> with rank <b>1/2</b>");
    // One rebuild of three rows (each a row, three labels and a flag, with their components).
    EXPECT_LT(made, 100u);
    std::printf("live feed: %d events absorbed in one frame, %llu objects made, %zu rows shown\n", events,
                (unsigned long long)made, built.size());
}

}  // namespace
