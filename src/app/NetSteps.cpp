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
#include <thread>

#include "app/HeadlessDriver.h"
#include "platform/net/HttpClient.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void registerNetSteps() {
    HeadlessDriver::addStep("waitFor", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_object() || !a.contains("path")) return "\"waitFor\" needs a \"path\"";
        double seconds = a.value("seconds", 10.0);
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
        // The writer renames the finished file into place, so it is complete once it exists.
        std::ifstream in(path);
        json steps = json::parse(in, nullptr, false);
        if (steps.is_discarded()) return path + " is no JSON";
        return ctx.driver.runSteps(steps, ctx.scriptDir);
    });
}
