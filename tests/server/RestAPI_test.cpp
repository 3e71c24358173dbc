/*
 * Runs RestAPI's requests as coroutines against a development game server and checks the value
 * each hands back, the ids in the store, the events raised and the log. Typically a test stores or
 * registers a player, arms a canned reply or fault, and calls run, which ticks the scene until the
 * request ends and gives null for a failure. Arming has to come first, because the request is sent
 * while its runner is being constructed. StartGame stores the gameID that EndGame then works on.
 * The server lives as long as the test program, so names are made unique and counters are compared
 * with earlier readings.
 */
#include "server/RestAPI.h"

#include <nlohmann/json.hpp>

#include "ServerTest.h"
#include "platform/sdk/device/Device.h"
#include "server/EndGameResult.h"
#include "server/GameData.h"
#include "server/GameRankUser.h"
#include "server/GlobalThreeItem.h"
#include "server/RankUI.h"

namespace {

using engine::Json;

// The counter separates names within this process and the pid those of other processes, so a third
// call, with "ender" in process 812, gives "ender3-812". A name registered before would be
// answered with usernameExists.
std::string unique(const std::string& base) {
    static int n = 0;
    return base + std::to_string(++n) + "-" + std::to_string(::getpid());
}

using RestAPITest = ServerTest;

TEST_F(RestAPITest, RegistrationSendsTheNameUnchangedWhateverItHolds) {
    // Unescaped, the ampersand, equals sign and hash would split or cut off the query string, so
    // the name is read back from the server's reply as well as checked in the logged URL.
    std::string name = unique("Ann & Bob = #1 ");
    auto reply = run<Json>(RestAPI::RegisterUser(name));
    ASSERT_TRUE(reply) << engine::Log::captured();
    EXPECT_EQ((*reply)["username"], name);
    EXPECT_EQ((*reply)["deviceID"], engine::Device::uniqueIdentifier());
    EXPECT_EQ((*reply)["country"], "TR");
    EXPECT_FALSE((*reply)["_id"].get<std::string>().empty());
    // The searched text stops before the suffix from unique, which differs per run. The language
    // comes from the tr_TR locale that the fixture sets.
    EXPECT_TRUE(logContains(
        "EXECUTING URL " + RestAPI::RootRegisterURL + "?deviceID=" + engine::Device::uniqueIdentifier() +
        "&device_Lang=Turkish&userPlatform=Linux&username=Ann%20%26%20Bob%20%3D%20%231%20"));
    EXPECT_TRUE(logged("Exists User Code 200"));

    // A taken name is an ordinary reply that the caller reads.
    auto again = run<Json>(RestAPI::RegisterUser(name));
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["message"], "usernameExists");
}

TEST_F(RestAPITest, StartStoresTheGameIdAndAnErrorLeavesItAlone) {
    registerAsPlayer(unique("starter"));
    auto reply = run<Json>(RestAPI::StartGame(7));
    ASSERT_TRUE(reply);
    std::string gameID = (*reply)["_id"];
    EXPECT_EQ(store_.GetString("gameID"), gameID);
    EXPECT_TRUE(logged("start gameID " + gameID));

    store_.SetString("userID", "nobody");
    EXPECT_FALSE(run<Json>(RestAPI::StartGame(7)));
    EXPECT_EQ(store_.GetString("gameID"), gameID);
    EXPECT_TRUE(logged("error: Exception: User is not found"));
}

TEST_F(RestAPITest, EndGameGivesTheResultThenTheServersErrors) {
    registerAsPlayer(unique("ender"));
    ASSERT_TRUE(run<Json>(RestAPI::StartGame(4)));
    // Moving the server's clock replaces waiting. The score is compared with at least 12345
    // because real time can pass between the two requests as well.
    server().advanceClock(12345);
    auto result = run<EndGameResult>(RestAPI::EndGame(1));
    ASSERT_TRUE(result) << engine::Log::captured();
    EXPECT_GE(result->Score, 12345);
    EXPECT_EQ(result->Level, 4);
    EXPECT_GE(result->Rank, 1);
    EXPECT_GE(result->TotalUserCount, result->Rank);

    // The stored gameID is not cleared by a finished game, so a second call names the same game
    // and gets the text of error 4 in the CheckError table.
    EXPECT_FALSE(run<EndGameResult>(RestAPI::EndGame(1)));
    EXPECT_TRUE(logged("error: Exception: Game is already ended"));

    // An ended game cannot be ended again, so reporting a failure needs a new one. Passing 0 gives
    // no result, and its log text has no "error:" prefix.
    ASSERT_TRUE(run<Json>(RestAPI::StartGame(4)));
    EXPECT_FALSE(run<EndGameResult>(RestAPI::EndGame(0)));
    EXPECT_TRUE(logged("Exception: Game is done with failure"));

    store_.SetString("gameID", "");
    EXPECT_FALSE(run<EndGameResult>(RestAPI::EndGame(0)));
    EXPECT_TRUE(logged("error: Exception: Request input is missing"));
}

TEST_F(RestAPITest, LeaderboardWithoutAPlayerSendsNothingAndRaisesNothing) {
    int updated = 0, errors = 0;
    engine::Subscription a(RestAPI::OnRankUpdated, [&] { ++updated; });
    engine::Subscription b(RestAPI::OnRankError, [&] { ++errors; });
    auto before = server().stats().requests["/users/getRankedList"];
    // The runner is built directly, not through run, to show that without a userID the request is
    // over within the constructor, before any frame.
    CoroutineWithData cd(owner_, RestAPI::GetRankedList());
    EXPECT_TRUE(cd.coroutine.done());
    EXPECT_FALSE(cd.result.has_value());
    EXPECT_FALSE(run<std::vector<GameData>>(RestAPI::GetLatestGames()));
    EXPECT_FALSE(run<std::vector<GameRankUser>>(RestAPI::GetGameRankUsers()));
    EXPECT_EQ(server().stats().requests["/users/getRankedList"], before);
    EXPECT_EQ(updated + errors, 0);
    EXPECT_FALSE(logContains("EXECUTING URL"));
}

TEST_F(RestAPITest, LeaderboardRaisesUpdatedBeforeTheResultHoldsIt) {
    std::string me = registerAsPlayer(unique("leader"));
    int errors = 0;
    // Starts as true so that the test fails if the event is never raised.
    bool resultWasSet = true;
    std::unique_ptr<CoroutineWithData> cd;
    // The handler looks through cd, which is assigned only after the constructor returns; that
    // works because the event comes with the reply in a later frame. A listener therefore cannot
    // read the new list from the runner while handling the event.
    engine::Subscription a(RestAPI::OnRankUpdated, [&] { resultWasSet = bool(cd->resultAs<RankUI>()); });
    engine::Subscription b(RestAPI::OnRankError, [&] { ++errors; });
    cd = std::make_unique<CoroutineWithData>(owner_, RestAPI::GetRankedList());
    ASSERT_TRUE(pumpUntil([&] { return cd->coroutine.done(); }));
    auto rank = cd->resultAs<RankUI>();
    ASSERT_TRUE(rank);
    EXPECT_FALSE(resultWasSet);
    EXPECT_EQ(errors, 0);
    ASSERT_TRUE(rank->userData);
    EXPECT_EQ(rank->userData->Id, me);
    EXPECT_FALSE(rank->users.empty());

    store_.SetString("userID", "nobody");
    EXPECT_FALSE(run<RankUI>(RestAPI::GetRankedList()));
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(logged("error: Exception: User is not found"));
}

TEST_F(RestAPITest, AnUnreadableEntryIsSkippedAndTheRestOfTheListKept) {
    store_.SetString("userID", "someone");
    // A version given as text and an unreadable date do not cost an entry its place, while a
    // username that is an object does.
    Json odd = {{"_id", "odd"}, {"username", "Odd"}, {"__v", "3"}, {"created_date", "yesterday"}};
    Json broken = {{"_id", "broken"}, {"username", {{"first", "B"}}}};
    // The users have indexes 0 to 4; 2 (broken) and 3 (the number 7) are dropped, leaving a, odd
    // and c. The userRank is text, so myRank ends up as 0.
    Json body = {
        {"users",
         Json::array(
             {{{"_id", "a"}, {"username", "Ann"}}, odd, broken, 7, {{"_id", "c"}, {"username", "Cem"}}})},
        {"userRank", "first"},
        {"userData", {{"_id", "someone"}, {"username", "Me"}, {"__v", "x"}}}};
    server().replyNext(200, body.dump(), 1, "/users/getRankedList");
    int updated = 0, errors = 0;
    engine::Subscription a(RestAPI::OnRankUpdated, [&] { ++updated; });
    engine::Subscription b(RestAPI::OnRankError, [&] { ++errors; });
    auto rank = run<RankUI>(RestAPI::GetRankedList());
    ASSERT_TRUE(rank);
    std::vector<std::string> ids;
    for (auto& u : rank->users) ids.push_back(u.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "odd", "c"}));
    EXPECT_EQ(rank->myRank, 0);
    ASSERT_TRUE(rank->userData);
    EXPECT_EQ(rank->userData->Username, "Me");
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(logContains("warning: leaderboard entry 2 skipped: \"username\" is not text but object"));
    EXPECT_TRUE(logContains("warning: leaderboard entry 3 skipped: expected an object, got number"));

    // The player's own record unreadable: the list still shows, without it.
    body["userData"] = {{"_id", {{"x", 1}}}};
    server().replyNext(200, body.dump(), 1, "/users/getRankedList");
    rank = run<RankUI>(RestAPI::GetRankedList());
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->users.size(), 3u);
    EXPECT_FALSE(rank->userData);
    EXPECT_TRUE(logContains("warning: leaderboard's own record not read"));

    // The other lists skip an entry the same way.
    server().replyNext(200, Json::array({{{"level", 4}}, {{"level", "four"}}, {{"level", 5}}}).dump(), 1,
                       "/users/getLatestGames");
    // The entry with level "four" goes, so level 5 moves from index 2 of the reply to index 1 of
    // the list. The warning counts by the reply's indexes.
    auto games = run<std::vector<GameData>>(RestAPI::GetLatestGames());
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 2u);
    EXPECT_EQ((*games)[1].Level, 5);
    EXPECT_TRUE(logContains("warning: latest games entry 1 skipped"));
    server().replyNext(200, Json::array({{{"rank", 1}}, {{"userID", 3}}}).dump(), 1,
                       "/users/getGameRankUsers");
    auto ranks = run<std::vector<GameRankUser>>(RestAPI::GetGameRankUsers());
    ASSERT_TRUE(ranks);
    EXPECT_EQ(ranks->size(), 1u);
    EXPECT_TRUE(logContains("warning: game ranking entry 1 skipped"));
}

TEST_F(RestAPITest, ListsOfAFinishedGame) {
    std::string me = registerAsPlayer(unique("lister"));
    // A new player's list of games is empty, not null, and the count line is not written for it.
    EXPECT_TRUE(run<std::vector<GameData>>(RestAPI::GetLatestGames())->empty());
    EXPECT_FALSE(logContains("Latest Games Count"));

    ASSERT_TRUE(run<Json>(RestAPI::StartGame(9)));
    server().advanceClock(5000);
    ASSERT_TRUE(run<EndGameResult>(RestAPI::EndGame(1)));
    auto games = run<std::vector<GameData>>(RestAPI::GetLatestGames());
    ASSERT_TRUE(games);
    ASSERT_EQ(games->size(), 1u);
    EXPECT_EQ((*games)[0].Id, store_.GetString("gameID"));
    EXPECT_EQ((*games)[0].Level, 9);
    EXPECT_EQ((*games)[0].GetEndDate().kind, engine::DateTime::Kind::Utc);
    EXPECT_TRUE(logged("Latest Games Count: 1"));

    auto ranks = run<std::vector<GameRankUser>>(RestAPI::GetGameRankUsers());
    ASSERT_TRUE(ranks);
    ASSERT_FALSE(ranks->empty());
    bool found = false;
    // The ranking can hold other tests' players and entries without a user, so the search goes by
    // id and checks the pointer first.
    for (auto& r : *ranks) found |= r.UserID && r.UserID->Id == me;
    EXPECT_TRUE(found);

    auto feed = run<std::vector<GlobalThreeItem>>(RestAPI::GetGlobalThreeList());
    ASSERT_TRUE(feed);
    ASSERT_FALSE(feed->empty());
    EXPECT_EQ((*feed)[0].User.Id, me);
    EXPECT_EQ((*feed)[0].Level, 9);
    EXPECT_EQ((*feed)[0].Date, "just now");
}

TEST_F(RestAPITest, EmptyArraysAreEmptyListsNotFailures) {
    registerAsPlayer(unique("empty"));
    // No path is given, so the reply serves the next three requests of whatever kind: exactly the
    // three below.
    server().replyNext(200, "[]", 3);
    auto games = run<std::vector<GameData>>(RestAPI::GetLatestGames());
    auto ranks = run<std::vector<GameRankUser>>(RestAPI::GetGameRankUsers());
    auto feed = run<std::vector<GlobalThreeItem>>(RestAPI::GetGlobalThreeList());
    ASSERT_TRUE(games && ranks && feed);
    EXPECT_TRUE(games->empty() && ranks->empty() && feed->empty());
}

TEST_F(RestAPITest, LiveFeedSkipsAnEntryWithABadDate) {
    auto entry = [](const std::string& name, const std::string& date) {
        return Json{{"userID", {{"_id", name}, {"username", name}}},
                    {"rank", 1},
                    {"totalPlayers", 5},
                    {"level", 3},
                    {"end_date", date}};
    };
    // The dates of a and c differ in form, with and without milliseconds, and both must be read;
    // only b is dropped.
    Json body = Json::array({entry("a", "2026-12-27T10:00:00.000Z"), entry("b", "not a date"),
                             entry("c", "2026-12-27T09:00:00Z")});
    server().replyNext(200, body.dump(), 1, "/users/getGlobalLastThreeGames");
    auto feed = run<std::vector<GlobalThreeItem>>(RestAPI::GetGlobalThreeList());
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->size(), 2u);
    EXPECT_EQ((*feed)[0].User.Id, "a");
    EXPECT_EQ((*feed)[1].User.Id, "c");
    EXPECT_TRUE(logged("warning: Failed to parse date string: not a date"));
    EXPECT_TRUE(logged("Global Three List: " + body.dump()));
}

// Each request, set up so that it sends, with what a good reply of it looks like.
struct RequestCase {
    const char* name;
    const char* path;
    // A function and not a ready Sequence, because a Sequence is moved into its runner and the
    // tests must set up ids and faults before the request is made.
    std::function<engine::Sequence()> make;
    const char* goodBody;
};

std::vector<RequestCase> allRequests() {
    return {
        {"register", "/users/register", [] { return RestAPI::RegisterUser("x"); },
         R"({"_id":"u","username":"x"})"},
        {"start", "/users/startGame", [] { return RestAPI::StartGame(3); }, R"({"_id":"g"})"},
        {"end", "/users/endGame", [] { return RestAPI::EndGame(1); },
         R"({"totalTime":1,"rank":1,"totalPlayers":1,"level":3})"},
        {"ranked", "/users/getRankedList", [] { return RestAPI::GetRankedList(); },
         R"({"users":[],"userRank":1,"userData":{}})"},
        {"latest", "/users/getLatestGames", [] { return RestAPI::GetLatestGames(); }, R"([{"_id":"g"}])"},
        {"gameRank", "/users/getGameRankUsers", [] { return RestAPI::GetGameRankUsers(); },
         R"([{"rank":1}])"},
        {"feed", "/users/getGlobalLastThreeGames", [] { return RestAPI::GetGlobalThreeList(); }, "[]"},
    };
}

TEST_F(RestAPITest, EveryRequestFailsCleanlyOnEachFault) {
    store_.SetString("userID", "someone");
    store_.SetString("gameID", "before");
    engine::Config::set("httpTimeoutSeconds", 0.5);
    struct Fault {
        const char* what;
        std::function<void(const RequestCase&)> arm;
    };
    const Fault faults[] = {
        {"status 201 with a good body",
         [](const RequestCase& r) { server().replyNext(201, r.goodBody, 1, r.path); }},
        {"status 500", [](const RequestCase& r) { server().failNext(1, 500, r.path); }},
        {"not JSON", [](const RequestCase& r) { server().notJsonNext(1, r.path); }},
        {"wrong JSON kind",
         [](const RequestCase& r) {
             server().replyNext(200, std::string(r.goodBody)[0] == '[' ? "{}" : "[]", 1, r.path);
         }},
        {"dropped connection", [](const RequestCase& r) { server().dropNext(1, r.path); }},
        {"slower than the timeout", [](const RequestCase& r) { server().slowNext(3000, 1, r.path); }},
    };
    // Six faults times seven requests make 42 runs. Each fault is armed for the path of the
    // request that follows, and resetFaults drops leftovers before the next kind.
    for (const auto& f : faults) {
        for (const auto& r : allRequests()) {
            f.arm(r);
            CoroutineWithData cd(owner_, r.make());
            auto started = std::chrono::steady_clock::now();
            ASSERT_TRUE(pumpUntil([&] { return cd.coroutine.done(); })) << f.what << " " << r.name;
            EXPECT_FALSE(cd.result.has_value()) << f.what << " " << r.name;
            // The slow reply takes three seconds and the timeout is half a second, so finishing
            // under two shows that the timeout ended the request.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
                << f.what << " " << r.name;
        }
        server().resetFaults();
    }
    // The 201 reply to the start request carries the id "g", and even that must not be stored.
    EXPECT_EQ(store_.GetString("gameID"), "before");
    EXPECT_TRUE(logged("ERROR Response Code500"));
    EXPECT_TRUE(logged(RestAPI::RootGlobalThreeURL + " ERROR Response Code 201"));
}

TEST_F(RestAPITest, GoodBodiesOfTheFaultTableAreRead) {
    // The same bodies with status 200 do produce values, so the failures above come from the faults.
    store_.SetString("userID", "someone");
    for (const auto& r : allRequests()) {
        server().replyNext(200, r.goodBody, 1, r.path);
        CoroutineWithData cd(owner_, r.make());
        ASSERT_TRUE(pumpUntil([&] { return cd.coroutine.done(); }));
        EXPECT_TRUE(cd.result.has_value()) << r.name << "\n" << engine::Log::captured();
    }
}

TEST_F(RestAPITest, AStoppedServerFailsEveryRequest) {
    // A server of its own, so that stopping it leaves the shared one running for later tests.
    testsupport::DevServer own;
    engine::Config::set("gameServerUrl", own.baseUrl());
    // The addresses are taken from the config when LoadAddresses runs, so it has to follow the new
    // setting. The fixture points them back at the shared server in the next SetUp.
    RestAPI::LoadAddresses();
    own.stop();
    store_.SetString("userID", "someone");
    for (const auto& r : allRequests()) {
        CoroutineWithData cd(owner_, r.make());
        ASSERT_TRUE(pumpUntil([&] { return cd.coroutine.done(); }, 5)) << r.name;
        EXPECT_FALSE(cd.result.has_value()) << r.name;
    }
    EXPECT_TRUE(logged("Exists User Code 0"));
}

TEST_F(RestAPITest, TheRunnerHoldsThePendingOperationWhileWaiting) {
    server().slowNext(300, 1, "/users/getGlobalLastThreeGames");
    CoroutineWithData cd(owner_, RestAPI::GetGlobalThreeList());
    EXPECT_TRUE(logContains("EXECUTING URL " + RestAPI::RootGlobalThreeURL));  // sent within the constructor
    // While a request waits, result holds the pending Completion and not a value of the request,
    // so a caller has to check done first. The pointer form of any_cast gives null for another
    // type and does not throw.
    EXPECT_TRUE(std::any_cast<engine::Completion<engine::HttpResponse>>(&cd.result));
    ASSERT_TRUE(pumpUntil([&] { return cd.coroutine.done(); }));
    EXPECT_TRUE(cd.resultAs<std::vector<GlobalThreeItem>>());
}

TEST_F(RestAPITest, AnAbandonedRequestEndsWithItsOwner) {
    server().slowNext(300, 1, "/users/getGlobalLastThreeGames");
    auto cd = std::make_unique<CoroutineWithData>(owner_, RestAPI::GetGlobalThreeList());
    // Deactivating the owner stops the coroutine at once, though the reply is still to come. The
    // runner is then destroyed before the request finishes, which is the case under test.
    owner_->gameObject().SetActive(false);
    EXPECT_TRUE(cd->coroutine.done());
    cd.reset();
    // The reply still arrives and is dropped without touching the runner that is gone.
    EXPECT_TRUE(pumpUntil([] { return engine::HttpClient::instance().inFlight() == 0; }));
    scene_.tick(1.0f / 30);
}

TEST(RestAPI_CheckError, LogTextsOfTheErrorCodes) {
    struct Case {
        int code;
        const char* line;  // "" writes nothing
    };
    const Case cases[] = {
        {0, ""},
        {1, "error: Exception: User is not found"},
        {2, "error: Exception: Request input is missing"},
        {3, "error: Exception: Game is not found"},
        {4, "error: Exception: Game is already ended"},
        {5, "Exception: Game is done with failure"},
        {6, ""},
        {-1, ""},
    };
    engine::Log::setCapture(true);
    for (const auto& c : cases) {
        engine::Log::clearCaptured();
        RestAPI::CheckError(c.code);
        // The whole log is compared, so an extra line fails too. For code 3 the expected text is
        // its line plus a newline; for 0, 6 and -1 it is empty.
        EXPECT_EQ(engine::Log::captured(), std::string(c.line) + (*c.line ? "\n" : "")) << c.code;
    }
    engine::Log::setCapture(false);
}

}  // namespace
