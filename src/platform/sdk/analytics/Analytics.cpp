/*
 * Builds a JSON object for an analytics call and passes it to record(), which appends it to
 * analytics.jsonl and then keeps it in memory. The list of calls, the initialised flag and the
 * "already warned" flag live in one process-wide state with its own mutex. Events do not depend on
 * Initialize(): one sent earlier is recorded just the same. attach() starts a scene with an empty
 * list and registers a dump section that reads the state when it is asked for.
 */
#include "platform/sdk/analytics/Analytics.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StateDump.h"

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    bool initialized = false;
    std::vector<nlohmann::json> calls;
    bool writeFailed = false;
};
State& state() {
    static State s;
    return s;
}

// Takes the mutex itself, and std::mutex is not recursive, so a caller must not hold it.
void record(nlohmann::json line) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::string& dir = Config::dataDir();
    if (!dir.empty()) {
        std::filesystem::path file = std::filesystem::path(dir) / "analytics.jsonl";
        std::ofstream out(file, std::ios::app);
        std::error_code ec;
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
        // An indent of -1 keeps the object on one line, and the replace handler swaps invalid
        // UTF-8 for a replacement character where dump() would otherwise throw.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out.flush();
        // Reported once: analytics never stops the game.
        if (!out && !s.writeFailed) {
            s.writeFailed = true;
            Log::warning("analytics: cannot write analytics.jsonl in " + dir);
        }
    }
    // The move comes last because the file output above still reads the line.
    s.calls.push_back(std::move(line));
}

const char* statusName(ProgressionAnalytics::Status st) {
    switch (st) {
        case ProgressionAnalytics::Status::Start:
            return "Start";
        case ProgressionAnalytics::Status::Complete:
            return "Complete";
        case ProgressionAnalytics::Status::Fail:
            return "Fail";
    }
    return "?";
}

}  // namespace

bool ProgressionAnalytics::IsInitialized() {
    std::lock_guard lock(state().mutex);
    return state().initialized;
}

void ProgressionAnalytics::Initialize() {
    {
        // The inner scope releases the lock before record() locks the same mutex; holding it
        // across that call would deadlock.
        std::lock_guard lock(state().mutex);
        state().initialized = true;
    }
    record({{"sdk", "progression"}, {"call", "initialize"}});
}

void ProgressionAnalytics::NewProgressionEvent(Status status, const std::string& progression) {
    record({{"sdk", "progression"},
            {"call", "progression"},
            {"status", statusName(status)},
            {"progression", progression}});
}

void ProgressionAnalytics::NewProgressionEvent(Status status, const std::string& progression, int score) {
    record({{"sdk", "progression"},
            {"call", "progression"},
            {"status", statusName(status)},
            {"progression", progression},
            {"score", score}});
}

void ProgressionAnalytics::NewDesignEvent(const std::string& eventName) {
    record({{"sdk", "progression"}, {"call", "design"}, {"event", eventName}});
}

void EventAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    // Made an array explicitly, so an event without parameters is written with [] and not null.
    nlohmann::json params = nlohmann::json::array();
    for (auto& p : parameters) {
        nlohmann::json value;
        if (auto* t = std::get_if<std::string>(&p.value))
            value = *t;
        else
            value = std::get<int64_t>(p.value);
        params.push_back({{"name", p.name}, {"value", value}});
    }
    record({{"sdk", "events"}, {"call", "event"}, {"name", name}, {"params", params}});
}

const std::vector<nlohmann::json>& AnalyticsRecord::calls() {
    return state().calls;
}

void AnalyticsRecord::attach() {
    reset();
    StateDump::addSection("analytics", [] {
        std::lock_guard lock(state().mutex);
        return nlohmann::json{{"initialized", state().initialized}, {"calls", state().calls}};
    });
}

// Clears field by field because the mutex makes State non-assignable. The file is left alone, so
// analytics.jsonl keeps the lines of earlier runs.
void AnalyticsRecord::reset() {
    std::lock_guard lock(state().mutex);
    state().initialized = false;
    state().calls.clear();
    state().writeFailed = false;
}

}  // namespace engine
