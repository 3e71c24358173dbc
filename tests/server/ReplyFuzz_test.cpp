// Random and mutated server replies and socket payloads: the readers never crash, and whatever they
// reject leaves the stored game id and the main-thread queue as they were.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/store/KeyValueStore.h"
#include "server/GlobalThreeItem.h"
#include "server/RestAPI.h"
#include "server/SocketManager.h"
#include "shell/main_manager.h"

namespace {

using engine::Json;

// Replies in the shapes the readers know, as raw material for mutate: a registration, error
// answers, a start id, an end result and the lists. The socket payload test takes kSeeds[8], the
// live-feed entry, by position, so new seeds belong at the end.
const char* kSeeds[] = {
    R"({"_id":"u1","username":"Ann","deviceID":"d","country":"tr","rankedScore":12,"__v":0,"created_date":"2026-12-27T10:00:00.000Z"})",
    R"({"message":"usernameExists"})",
    R"({"error":1})",
    R"({"_id":"g1"})",
    R"({"totalTime":1234,"rank":1,"totalPlayers":3,"level":5})",
    R"({"users":[{"_id":"a","username":"A","rankedScore":"1.5"}],"userRank":1,"userData":{"_id":"a"}})",
    R"([{"_id":"g","userID":"u","start_date":"2026-12-27T10:00:00Z","level":3,"__v":1,"end_date":"2026-12-27T10:01:00Z","totalTime":600,"totalPlayers":2,"rank":1}])",
    R"([{"userID":{"_id":"u","username":"U"},"rank":1,"totalPlayers":2,"totalTime":600.5}])",
    R"([{"userID":{"_id":"u"},"rank":1,"totalPlayers":2,"level":3,"end_date":"2026-12-27T10:01:00.000Z"}])",
    "[]",
};

// Random values, text and edits come from one generator, so a fixed seed gives the same run again
// with the same standard library.
class Fuzzer {
  public:
    explicit Fuzzer(uint32_t seed) : rng_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Json randomJson(int depth = 0) {
        // Containers sit at choices 5 to 7, so past depth 3 only the five scalar kinds remain and
        // the recursion ends.
        switch (below(depth > 3 ? 5 : 8)) {
            case 0:
                return nullptr;
            case 1:
                return below(2) == 1;
            case 2:
                // One integer in five is a 32-bit draw shifted up by 20 bits, mostly far beyond
                // what an int holds; the others run from -10 to 89, so negative ranks and levels
                // occur too.
                return int64_t(below(5) == 0 ? int64_t(rng_()) << 20 : below(100) - 10);
            case 3:
                return std::uniform_real_distribution<double>(-1e12, 1e12)(rng_);
            case 4: {
                const char* texts[] = {"",          "x",       "2026-12-27T10:00:00Z", "not a date", "TR",
                                       "../../etc", "\xff\xfe"};
                return texts[below(7)];
            }
            case 5:
            case 6: {
                Json o = Json::object();
                const char* keys[] = {"_id",       "error",   "users",        "userRank", "userData",
                                      "userID",    "rank",    "totalPlayers", "level",    "end_date",
                                      "totalTime", "country", "username"};
                for (int i = below(6); i > 0; --i) o[keys[below(13)]] = randomJson(depth + 1);
                return o;
            }
            default: {
                Json a = Json::array();
                for (int i = below(4); i > 0; --i) a.push_back(randomJson(depth + 1));
                return a;
            }
        }
    }

    std::string mutate(std::string s) {
        // One to four edits. The empty check comes before below(s.size()), which has no valid
        // range for a length of zero.
        for (int n = 1 + below(4); n > 0 && !s.empty(); --n) {
            size_t at = size_t(below(int(s.size())));
            switch (below(5)) {
                case 0:
                    s[at] = char(rng_());
                    break;
                case 1:
                    s.erase(at, size_t(1 + below(8)));
                    break;
                case 2:
                    s.insert(at, 1, "{}[],:\"0-e."[below(11)]);
                    break;
                case 3:
                    s.resize(at);
                    break;
                default:
                    // substr copies first, so the insertion does not read from the text it is
                    // moving. With "abc", position 1 and length 2 the result is "abcbc"; length 0
                    // changes nothing.
                    s.insert(at, s.substr(at, size_t(below(16))));
                    break;
            }
        }
        return s;
    }

    // One body in four is valid JSON of a random shape, one in four is up to 63 raw bytes, and
    // half are damaged seeds, which stay close to real replies.
    std::string body() {
        switch (below(4)) {
            case 0:
                // One of the texts is not valid UTF-8, on which dump throws by default; the
                // replace handler writes a substitute character instead.
                return randomJson().dump(-1, ' ', false, Json::error_handler_t::replace);
            case 1: {
                std::string b(size_t(below(64)), '\0');
                for (auto& c : b) c = char(rng_());
                return b;
            }
            default:
                return mutate(kSeeds[below(int(std::size(kSeeds)))]);
        }
    }

  private:
    std::mt19937 rng_;
};

class ReplyFuzz : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::KeyValueStore::setInstance(&store_);
        store_.SetString("gameID", "kept");
        RestAPI::LoadAddresses();
        engine::Log::setEcho(false);
        // The queue is static and outlives a test, so leftovers would spoil the size checks; it is
        // emptied here and again in TearDown.
        while (main_manager::RunOnMainThread.tryPop()) {
        }
    }
    void TearDown() override {
        engine::Log::setEcho(true);
        engine::KeyValueStore::setInstance(nullptr);
        while (main_manager::RunOnMainThread.tryPop()) {
        }
    }
    engine::KeyValueStore store_;
};

using Reader = std::any (*)(const engine::HttpResponse&);
// The readers share one signature, so each body goes to all seven and meets readers it was not
// meant for. An empty std::any means the reply was rejected.
const Reader kReaders[] = {&RestAPI::ReadRegisterUser,   &RestAPI::ReadStartGame,
                           &RestAPI::ReadEndGame,        &RestAPI::ReadRankedList,
                           &RestAPI::ReadLatestGames,    &RestAPI::ReadGameRankUsers,
                           &RestAPI::ReadGlobalThreeList};

TEST_F(ReplyFuzz, RepliesNeverCrashTheReadersAndRejectedOnesChangeNothing) {
    Fuzzer f(20261227);
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        engine::HttpResponse r{f.below(10) == 0 ? 200 + f.below(400) : 200, f.body(), ""};
        for (Reader read : kReaders) {
            std::any value = read(r);
            accepted += value.has_value();
            if (!value.has_value()) {
                ASSERT_EQ(store_.GetString("gameID"), "kept") << r.body;
            }
            // Only a start reply with an id may change the stored game id; put it back.
            store_.SetString("gameID", "kept");
        }
    }
    EXPECT_GT(accepted, 100);  // the mutations also reach the readers' good paths
}

TEST_F(ReplyFuzz, DeepNestingIsJustAnotherBadReply) {
    // The array is balanced, but the object is opened 50000 times and never closed, so no reader
    // may return a value for it. For the array just the return of the call is checked.
    std::string deep(50000, '[');
    deep += std::string(50000, ']');
    std::string deepObject;
    for (int i = 0; i < 50000; ++i) deepObject += R"({"userID":)";
    for (Reader read : kReaders) {
        read({200, deep, ""});
        EXPECT_FALSE(read({200, deepObject, ""}).has_value());
    }
    EXPECT_EQ(store_.GetString("gameID"), "kept");
    SocketManager::HandleGameEnd(deep);
    SocketManager::HandleGameEnd("[" + deepObject);
    EXPECT_EQ(main_manager::RunOnMainThread.size(), 0u);
}

// Nested far past what the JSON library's recursive dump survives, in the places that dump a value
// into a log line while reading it.
TEST_F(ReplyFuzz, RepliesNestedAHundredThousandDeepTakeTheFailurePath) {
    auto deep = [](int depth) {
        return std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
    };
    struct Case {
        const char* where;
        Reader read;
        std::string body;
    };
    // A stack overflow would end the whole program before any expectation could report it, so
    // survived goes up only once a call has returned.
    int tried = 0, survived = 0;
    for (int depth : {100000, 200000}) {
        std::string d = deep(depth);
        Case cases[] = {
            {"live-feed rank", &RestAPI::ReadGlobalThreeList,
             R"([{"userID":{"_id":"u"},"totalPlayers":2,"level":3,"end_date":"2026-12-27T10:01:00.000Z","rank":)" +
                 d + "}]"},
            {"registration error", &RestAPI::ReadRegisterUser, R"({"error":)" + d + "}"},
            {"leaderboard error", &RestAPI::ReadRankedList, R"({"error":)" + d + "}"},
            {"start game id", &RestAPI::ReadStartGame, R"({"_id":)" + d + "}"},
        };
        for (auto& c : cases) {
            ++tried;
            EXPECT_FALSE(c.read({200, c.body, ""}).has_value()) << c.where;
            EXPECT_EQ(store_.GetString("gameID"), "kept") << c.where;
            ++survived;
        }
        ++tried;
        SocketManager::HandleGameEnd(R"([{"userID":{"_id":"u"},"rank":)" + d + "}]");
        EXPECT_EQ(main_manager::RunOnMainThread.size(), 0u);
        ++survived;
    }
    std::printf("deep replies: %d tried, %d survived on the failure path, game id kept\n", tried, survived);
}

TEST_F(ReplyFuzz, SocketPayloadsNeverCrashAndOnlyWholeEntriesAreQueued) {
    Fuzzer f(7);
    size_t expected = 0;
    for (int i = 0; i < 4000; ++i) {
        // Two payloads in three get their opening bracket after the edits, so the damage cannot
        // remove it and more payloads reach the entry reader.
        std::string payload = f.below(3) == 0 ? f.body() : "[" + f.mutate(std::string(kSeeds[8]).substr(1));
        auto parsed = engine::parseJson(payload, nullptr);
        SocketManager::HandleGameEnd(payload);
        if (parsed && parsed->is_array() && !parsed->empty()) {
            // The expectation is worked out with the same parser and entry reader: just the first
            // element counts, and only if it has an end date.
            auto e = GlobalThreeItem::ReadEntry((*parsed)[0], nullptr);
            if (e && e->endDate) ++expected;
        }
        // Nothing empties the queue inside the loop, so its size is a running total and a mismatch
        // shows up at the payload that caused it.
        ASSERT_EQ(main_manager::RunOnMainThread.size(), expected) << payload;
    }
    EXPECT_GT(expected, 0u);
}

}  // namespace
