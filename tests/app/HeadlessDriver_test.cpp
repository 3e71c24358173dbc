/*
 * Runs JSON step scripts through a HeadlessDriver on a started GameSession and checks the dumped
 * state or the error text, then checks command-line parsing on its own. The fixture starts the
 * session from a small scene with a fixed seed and its own data folder, and each test puts a
 * driver on top. Steps act in order on that one session, so frames and store changes add up until
 * a dump writes them out. runSteps returns an empty string on success and a message otherwise,
 * while parseOptions returns either Options or a message.
 */
#include "app/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/GameSession.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
struct DriverFixture : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("bb-driver-" + std::to_string(::getpid()));
    GameSession session;
    void SetUp() override {
        // Clears what an earlier process with the same id may have left, so that stored data
        // cannot leak into the session.
        fs::remove_all(dir);
        Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.assetsDir = std::string(GAME_TESTS_DIR) + "/app/fixtures/core_scene";
        o.seed = 1;
        // Both are given as text, but the dump shows activeLevel as the number 3 and userName as a
        // string.
        o.storeSets = {"activeLevel=3", "userName=robin"};
        ASSERT_EQ(session.start(o), "");
    }
};
}  // namespace

TEST_F(DriverFixture, StepsWaitDumpExpectAndStore) {
    HeadlessDriver driver(session);
    // The plain path and the one ending in #1 name two different objects: the first is active and
    // the second is not.
    json script = json::parse(R"([
        {"wait": 1.0},
        {"frames": 2},
        {"expect": {"path": "World/Crate", "active": true}},
        {"expect": {"path": "World/Crate#1", "active": false}},
        {"expect": {"path": "World/Crate", "field": "Transform.localPosition", "equals": [1, 2, 3]}},
        {"store": {"gameID": "g-1", "activeRankedLevel": 5}},
        {"dump": "state.json"}
    ])");
    ASSERT_EQ(driver.runSteps(script, dir.string()), "");
    std::ifstream in(dir / "state.json");
    json d = json::parse(in);
    // One second of waiting counts as 30 frames, and the "frames" step adds 2. The expect, store
    // and dump steps add none.
    EXPECT_EQ(d["frame"], 32);
    EXPECT_EQ(d["store"]["activeLevel"], 3);
    EXPECT_EQ(d["store"]["userName"], "robin");
    EXPECT_EQ(d["store"]["gameID"], "g-1");
    EXPECT_EQ(d["objects"][1]["path"], "World/Crate");
    // An object can also be addressed by "@" and its id, taken here from the dump. The folder
    // argument is empty because this step names no file.
    std::string id = "@" + std::to_string(d["objects"][1]["id"].get<uint64_t>());
    EXPECT_EQ(driver.runSteps(json::array({json{{"expect", {{"path", id}, {"active", true}}}}}), ""), "");
}

TEST_F(DriverFixture, FailuresStopWithAClearMessage) {
    struct Case {
        const char* script;
        const char* message;
    };
    Case cases[] = {
        {R"([{"jump": 1}])", "unknown step \"jump\""},
        {R"([{"wait": -1}])", "\"wait\" needs seconds"},
        {R"([{"expect": {"path": "World/Nope", "active": true}}])", "no object \"World/Nope\""},
        {R"([{"expect": {"path": "World/Crate", "active": false}}])", "is active in hierarchy"},
        {R"([{"expect": {"path": "World/Crate", "field": "Transform.localPosition", "equals": [0, 0, 0]}}])",
         "expected [0,0,0]"},
        {R"([{"expect": {"path": "World/Crate", "field": "Missing.x", "equals": 1}}])",
         "no component Missing"},
        {R"([{"expect": {"path": "World/Crate", "active": "yes"}}])", "\"active\" must be true or false"},
        {R"([{"expect": {"path": "World/Crate", "field": 5, "equals": 1}}])", "\"field\" must be a text"},
        {R"([{"expect": {"path": "World/Crate", "field": "Transform.localPosition[x]", "equals": 1}}])",
         "bad list index"},
        {R"([{"expect": {"path": "World/Crate", "field": "Transform.localPosition[99999999999999999999]"}}])",
         "bad list index"},
        {R"([{"expect": {"path": "World/Crate", "field": "Transform.localPosition[7]"}}])",
         "index out of range"},
        {R"([{"waitFor": {"path": "World/Crate", "active": true, "seconds": "ten"}}])", "\"seconds\" needs"},
        {R"([{"waitFor": {"path": "World/Crate", "active": true, "seconds": 1e300}}])", "\"seconds\" needs"},
        {R"([{"wait": 1e300}])", "\"wait\" needs seconds"},
        {R"([{"frames": 1}, {"include": "self.json"}])", "step 2 (include): step 2 (include)"},
        {R"([{"include": "deep.json"}])", "nested deeper than 256 levels"},
        {R"({"wait": 1})", "must be a JSON array"},
        {R"([{"wait": 1, "frames": 2}])", "one key"},
    };
    // Its first step succeeds and its second includes the file again, so every level adds another
    // "step 2 (include)" to the message until the driver gives up.
    std::ofstream(dir / "self.json") << R"([{"frames": 1}, {"include": "self.json"}])";
    // 200001 nested arrays, closed properly, so only the depth is wrong. The limit of 256 must
    // turn this into a message before the nesting can exhaust the stack.
    std::ofstream(dir / "deep.json") << "[" + std::string(200000, '[') + std::string(200000, ']') + "]";
    // Shared by all cases, so a script that fails must leave the driver able to run the next one.
    HeadlessDriver driver(session);
    for (auto& c : cases) {
        std::string err = driver.runSteps(json::parse(c.script), dir.string());
        EXPECT_NE(err.find(c.message), std::string::npos) << c.script << " gave: " << err.substr(0, 300);
        // A script that is not an array is refused before any step starts, so just the array
        // scripts can promise a step number at the front.
        if (c.script[0] == '[') {
            EXPECT_EQ(err.rfind("step ", 0), 0u) << err.substr(0, 300);
        }
    }
}

TEST(Options, BadFlagsAreRejectedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The two UTF-8 cases differ: 0xff can never occur in UTF-8, while 0xc3 opens a two-byte
    // character whose second byte is absent.
    Case cases[] = {
        {{"--frames", "x"}, "--frames needs"},
        {{"--screen", "100"}, "--screen needs WxH"},
        {{"--screen", "10x10"}, "between 64 and 8192"},
        {{"--dt", "0"}, "--dt needs seconds"},
        {{"--seed", "-3"}, "--seed needs"},
        {{"--store", "=1"}, "--store needs KEY=VALUE"},
        {{"--store", "user\xffName=1"}, "UTF-8"},
        {{"--store", "userName=\xc3"}, "UTF-8"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--script"}, "--script needs a file"},
    };
    for (auto& c : cases) {
        // parseOptions takes main's arguments, so the list starts with a program name. The other
        // pointers refer to the strings in c.args, which outlive the call.
        std::vector<char*> argv{const_cast<char*>("game")};
        for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        auto r = parseOptions(int(argv.size()), argv.data());
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.args[0];
        EXPECT_NE(std::get<std::string>(r).find(c.message), std::string::npos) << std::get<std::string>(r);
    }
    std::vector<const char*> ok{"game", "--headless", "--screen", "1080x2340", "--seed", "9", "--dt", "0.02"};
    auto r = parseOptions(int(ok.size()), const_cast<char**>(ok.data()));
    ASSERT_TRUE(std::holds_alternative<Options>(r));
    EXPECT_EQ(std::get<Options>(r).width, 1080);
    EXPECT_EQ(*std::get<Options>(r).seed, 9u);
}
