// Cost of reading server replies on the main thread: the live feed (three to fifty entries, each with a
// relative date) and the leaderboard, plus the ISO date parse they share.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/net/DateTime.h"
#include "platform/net/HttpClient.h"
#include "server/RestAPI.h"

namespace {

// Builds reply bodies as JSON text in memory and times how fast RestAPI turns them into lists,
// with no network involved. Each reading benchmark makes its HttpResponse once before the loop and
// reads the same one in every iteration. Log echo is switched off first, so that console output
// does not weigh on the timing. The date benchmark needs no body and parses one literal.
std::string feedBody(int n) {
    nlohmann::json a = nlohmann::json::array();
    // Ranks run from 1 to n, so a feed of 3 holds ranks 1, 2 and 3 with totalPlayers 3. The score
    // is a string here but a number in rankedBody, so the two readers meet different forms of the
    // same field.
    for (int i = 0; i < n; ++i)
        a.push_back({{"userID",
                      {{"_id", "u" + std::to_string(i)},
                       {"username", "Player " + std::to_string(i)},
                       {"rankedScore", "1520.5"},
                       {"country", "TR"},
                       {"__v", 3},
                       {"created_date", "2026-12-01T10:00:00.000Z"}}},
                     {"rank", i + 1},
                     {"totalPlayers", n},
                     {"level", 12},
                     {"end_date", "2026-12-27T10:00:00.000Z"}});
    return a.dump();
}

// Scores fall by one per user, so the 100 users of the benchmark run from 100 down to 1, already
// in descending order. The first user is repeated as userData, so n should be at least 1.
std::string rankedBody(int n) {
    nlohmann::json users = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        users.push_back({{"_id", "u" + std::to_string(i)},
                         {"username", "Player"},
                         {"rankedScore", 100 - i},
                         {"country", "DE"},
                         {"created_date", "2026-12-01T10:00:00.000Z"}});
    return nlohmann::json{{"users", users}, {"userRank", 4}, {"userData", users[0]}}.dump();
}

void BM_ReadGlobalThreeList(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::HttpResponse r{200, feedBody(int(state.range(0))), ""};
    for (auto _ : state) benchmark::DoNotOptimize(RestAPI::ReadGlobalThreeList(r));
    // Bytes are counted from the body alone, which lets runs of different list lengths be compared
    // as throughput. Both factors are widened to 64 bits before they are multiplied.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.body.size()));
}
BENCHMARK(BM_ReadGlobalThreeList)->Arg(3)->Arg(50);

void BM_ReadRankedList(benchmark::State& state) {
    engine::Log::setEcho(false);
    engine::HttpResponse r{200, rankedBody(int(state.range(0))), ""};
    for (auto _ : state) benchmark::DoNotOptimize(RestAPI::ReadRankedList(r));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.body.size()));
}
BENCHMARK(BM_ReadRankedList)->Arg(100);

// Isolates the date parse from the JSON work around it. The literal has non-zero milliseconds,
// unlike the dates in the bodies above.
void BM_ParseIsoDate(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::DateTime::ParseIso("2026-12-27T10:00:00.123Z"));
}
BENCHMARK(BM_ParseIsoDate);

}  // namespace
