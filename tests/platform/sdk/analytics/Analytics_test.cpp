// The analytics and game-services stand-ins on a bare scene.
#include "platform/sdk/analytics/Analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Config.h"
#include "platform/core/Scene.h"
#include "platform/core/StateDump.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "platform/sdk/social/SocialSdk.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The data folder is named after the process id, so tests in one process share its path and rely
// on it being emptied before and after each of them. Config is process-wide as well and is reset
// on both sides.
class SdkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sdk-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Config::reset();
        engine::Config::setDataDir(dir.string());
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        // The scene goes first, while its data directory is still set and on disk, so whatever it
        // does as it is destroyed finds both in place.
        scene.reset();
        engine::Config::setDataDir("");
        engine::Config::reset();
        fs::remove_all(dir);
    }
    void tick(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product a hair under a whole number
        // does not lose one: 0.3 seconds is 9 frames, 0.1 seconds is 3.
        for (long i = 0, n = long(seconds * 30 + 0.5); i < n; ++i) scene->tick(1.0f / 30);
    }
    fs::path dir;
    std::unique_ptr<engine::Scene> scene;
};

TEST_F(SdkTest, EachAnalyticsCallIsOneJsonLineAndKeptForTheDump) {
    using engine::ProgressionAnalytics;
    EXPECT_FALSE(ProgressionAnalytics::IsInitialized());
    ProgressionAnalytics::Initialize();
    ProgressionAnalytics::NewProgressionEvent(ProgressionAnalytics::Status::Complete, "12", 30);
    ProgressionAnalytics::NewDesignEvent("addTime:12");
    // 5000000000 does not fit in 32 bits, so it shows that a Long parameter keeps its full width
    // on the way to the file.
    engine::EventAnalytics::LogEvent("game_start",
                                     {engine::EventAnalytics::Parameter::Long("levelNO", 5000000000LL),
                                      engine::EventAnalytics::Parameter::Text("isRanked", "false")});
    EXPECT_TRUE(ProgressionAnalytics::IsInitialized());

    std::ifstream in(dir / "analytics.jsonl");
    std::vector<json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    // Initialize() writes a line of its own, which is why three events make four lines, with the
    // progression event at index 1 and the LogEvent call at index 3.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], (json{{"sdk", "progression"},
                              {"call", "progression"},
                              {"status", "Complete"},
                              {"progression", "12"},
                              {"score", 30}}));
    EXPECT_EQ(lines[3]["params"][0]["value"].get<int64_t>(), 5000000000LL);
    EXPECT_EQ(lines, engine::AnalyticsRecord::calls());
    EXPECT_EQ(engine::StateDump::dump(*scene)["analytics"]["calls"].size(), 4u);

    // The next run of the app starts uninitialised and appends to the same file.
    scene = std::make_unique<engine::Scene>();
    // The new scene is constructed before the assignment destroys the old one, so neither step may
    // leave the old run's state behind.
    EXPECT_FALSE(ProgressionAnalytics::IsInitialized());
    EXPECT_TRUE(engine::AnalyticsRecord::calls().empty());
}

TEST_F(SdkTest, ServiceTasksResumeOnTheFrameLoopAndFailuresThrow) {
    using namespace engine::gameservices;
    Task init = GameServices::InitializeAsync();
    EXPECT_FALSE(init.done());
    // There is no service instance until initialization has finished, and that takes frames:
    // before the first tick the pointer is null.
    EXPECT_EQ(AuthenticationService::Instance(), nullptr);
    tick(0.3);
    ASSERT_TRUE(init.done());
    EXPECT_FALSE(init.failed());
    ASSERT_NE(AuthenticationService::Instance(), nullptr);
    EXPECT_FALSE(AuthenticationService::Instance()->IsSignedIn());

    engine::Config::set("servicesFailSignIn", true);
    Task signIn = AuthenticationService::Instance()->SignInAnonymouslyAsync();
    tick(0.3);
    ASSERT_TRUE(signIn.failed());
    // A refused sign-in does not throw at the call. The task ends as failed, and the exception
    // comes out when its result is taken, as co_await would do.
    EXPECT_THROW(signIn.await_resume(), ServicesException);
    EXPECT_FALSE(fs::exists(dir / "gameservices.json"));

    engine::Config::set("servicesFailSignIn", false);
    Task again = AuthenticationService::Instance()->SignInAnonymouslyAsync();
    tick(0.3);
    ASSERT_FALSE(again.failed());
    std::string id = AuthenticationService::Instance()->PlayerId();
    EXPECT_EQ(id.size(), 28u);

    // A broken session file is ignored, not trusted.
    scene = std::make_unique<engine::Scene>();
    // The temporary stream closes at the end of this statement, so the whole broken text is on
    // disk before the services start.
    std::ofstream(dir / "gameservices.json") << "{not json";
    GameServices::InitializeAsync();
    tick(0.3);
    EXPECT_FALSE(AuthenticationService::Instance()->IsSignedIn());
}

TEST_F(SdkTest, SocialSdkReportsOnlyChangesOfTheShownState) {
    engine::Config::set("socialAppId", "app");
    std::vector<bool> shown;
    bool done = false;
    // The done callback waits for the frame loop and does not run inside Init().
    engine::SocialSdk::Init([&] { done = true; }, [&](bool s) { shown.push_back(s); });
    EXPECT_FALSE(done);
    tick(0.1);
    ASSERT_TRUE(done);
    ASSERT_TRUE(engine::SocialSdk::IsInitialized());
    // The game counts as shown from the start, so this call reports nothing. The first false is
    // reported, the second is a repeat, and the last true is reported: {false, true}.
    engine::SocialSdk::SetGameShown(true);
    engine::SocialSdk::SetGameShown(false);
    engine::SocialSdk::SetGameShown(false);
    engine::SocialSdk::SetGameShown(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

}  // namespace
