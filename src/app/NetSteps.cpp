// Driver steps for runs against a game server, whose replies arrive in real time while the virtual
// clock runs frames much faster:
//   {"waitFor": {"path": ..., "active": true, "field": ..., "equals": ..., "seconds": 10}} runs frames,
//     giving the network a moment between them, until the "expect" condition holds; fails after
//     `seconds` of real time (default 10).
//   {"include": "steps.json"} runs the steps of a file that another process writes while the game
//     waits (a plan made from a dump); waits up to 60 s of real time for the file to appear.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/HeadlessDriver.h"
#include "platform/core/JsonParse.h"
#include "platform/net/HttpClient.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// An hour of real time; longer is a mistake in the script.
constexpr double kMaxWaitForSeconds = 3600;
// Includes inside included files; a file that includes itself stops here.
constexpr int kMaxIncludeDepth = 16;
int includeDepth = 0;

}  // namespace

void registerNetSteps() {
    HeadlessDriver::addStep("waitFor", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_object() || !a.contains("path")) return "\"waitFor\" needs a \"path\"";
        double seconds = 10;
        if (a.contains("seconds")) {
            if (!a["seconds"].is_number() || !(a["seconds"].get<double>() >= 0) ||
                a["seconds"].get<double>() > kMaxWaitForSeconds)
                return "\"waitFor\": \"seconds\" needs a number of seconds up to " +
                       std::to_string(int(kMaxWaitForSeconds));
            seconds = a["seconds"].get<double>();
        }
        json condition = a;
        condition.erase("seconds");
        const json check = json::array({{{"expect", condition}}});
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::string err = ctx.driver.runSteps(check, ctx.scriptDir);
            if (err.empty()) return "";
            if (Clock::now() > until) return "not within " + std::to_string(seconds) + " s: " + err;
            engine::HttpClient::instance().waitForActivity(5);
            ctx.driver.frame();
        }
    });
    HeadlessDriver::addStep("include", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_string()) return "\"include\" needs a file name";
        std::string path = ctx.resolveFile(a.get<std::string>());
        auto until = Clock::now() + std::chrono::seconds(60);
        std::error_code ec;
        while (!std::filesystem::exists(path, ec)) {
            if (Clock::now() > until) return path + " did not appear within 60 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (includeDepth >= kMaxIncludeDepth)
            return "includes nested deeper than " + std::to_string(kMaxIncludeDepth) + " (" + path +
                   " includes itself?)";
        // The writer renames the finished file into place, so it is complete once it exists.
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string why;
        auto steps = engine::parseJson(ss.str(), &why);
        if (!steps) return path + " is no JSON: " + why;
        ++includeDepth;
        std::string err = ctx.driver.runSteps(*steps, ctx.scriptDir);
        --includeDepth;
        return err;
    });
}
