#pragma once
// Stand-ins for the two analytics SDKs. The progression analytics SDK takes progression events (start,
// complete with a score, fail) and design events named by a text; the event analytics SDK takes named
// events with text or 64-bit integer parameters. Each call writes one JSON line to analytics.jsonl in
// the data directory and is kept in memory for the state dump (section "analytics"). A new scene is a
// new run of the app: the SDKs start uninitialised with no calls recorded.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class ProgressionAnalytics {
  public:
    enum class Status { Start, Complete, Fail };

    static bool IsInitialized();
    static void Initialize();
    static void NewProgressionEvent(Status status, const std::string& progression);
    static void NewProgressionEvent(Status status, const std::string& progression, int score);
    static void NewDesignEvent(const std::string& eventName);
};

class EventAnalytics {
  public:
    struct Parameter {
        std::string name;
        std::variant<std::string, int64_t> value;
        static Parameter Text(std::string name, std::string value) {
            return {std::move(name), std::move(value)};
        }
        static Parameter Long(std::string name, int64_t value) { return {std::move(name), value}; }
    };
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
};

// What the two SDKs were given in this run, oldest first, as the lines of analytics.jsonl:
//   {"sdk":"progression","call":"initialize"}
//   {"sdk":"progression","call":"progression","status":"Complete","progression":"4","score":12}
//   {"sdk":"progression","call":"design","event":"addTime:4"}
//   {"sdk":"events","call":"event","name":"game_start","params":[{"name":"levelNO","value":4},...]}
struct AnalyticsRecord {
    static const std::vector<nlohmann::json>& calls();
    // Forgets the calls and the initialisation, as a new run of the app does.
    static void reset();
    // A new scene: reset, and the "analytics" section of state dumps.
    static void attach();
};

}  // namespace engine
