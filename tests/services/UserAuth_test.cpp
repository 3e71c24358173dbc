// Start-up of the online services and the remote settings, in the whole game: sign-in, the delayed
// sign-in event, failures that leave the defaults, and fetches from the development server with the
// cache and default fallbacks.
#include "services/UserAuth.h"

#include <fstream>

#include "GameFixture.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "puzzle/gameManager.h"
#include "services/RemoteConfig.h"
#include "support/DevServer.h"

namespace {

// Runs first in this file, before any fetch of the program has been applied.
TEST(RemoteConfigDefaults, HoldTheBuiltInValuesBeforeAnyFetch) {
    // Literal numbers rather than the kDefault constants, so a changed default is noticed. A plain
    // TEST starts no game, hence nothing has written to these statics through a session.
    EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, 1.3f);
    EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, 2.4f);
}

// Records the service events in the order they are raised. The subscriptions last for the whole
// test, so events of several starts pile up unless a test clears the list.
class ServicesTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        subs.emplace_back(UserAuth::OnServicesInitialized, [this] { events.push_back("initialized"); });
        subs.emplace_back(UserAuth::OnUserLogin, [this] { events.push_back("userLogin"); });
        subs.emplace_back(UserAuth::OnServicesLogin, [this] {
            events.push_back("servicesLogin");
            // Unscaled time keeps moving when timeScale is 0, so the delay can be measured while
            // the game is frozen.
            servicesLoginAt = engine::Time::unscaledTime;
        });
        subs.emplace_back(RemoteConfig::OnRemoteConfigFetched, [this] { events.push_back("fetched"); });
    }
    void TearDown() override {
        // The handlers capture this fixture and are removed before the base class tears the
        // session down, so nothing raised there can reach them.
        subs.clear();
        // These statics outlive the session, so a fetched value would otherwise leak into the next
        // test.
        RemoteConfig::crushBranchMultiplier = RemoteConfig::kDefaultCrushBranchMultiplier;
        RemoteConfig::adsMultiplier = RemoteConfig::kDefaultAdsMultiplier;
        GameFixture::TearDown();
    }
    bool signedIn() {
        // Looks at the whole captured log. Before a second start in the same test the log must be
        // cleared, or the line of the first sign-in would satisfy it at once.
        return runUntil([this] { return logged("User Login Success"); }, 5);
    }
    // Log lines in the order they were written, from the first that contains `first`.
    bool inOrder(const std::vector<std::string>& lines) {
        std::string all = log();
        size_t at = 0;
        for (auto& l : lines) {
            at = all.find(l, at);
            if (at == std::string::npos) return false;
            // Moves past the match, so a text listed twice has to occur twice in the log.
            at += l.size();
        }
        return true;
    }
    std::string storedPlayerId() {
        std::ifstream in(dataDir / "gameservices.json");
        // A missing file and a missing playerId both give an empty string, so callers check for
        // that before comparing.
        if (!in) return "";
        return nlohmann::json::parse(in).value("playerId", "");
    }

    std::vector<std::string> events;
    // -1 stands for not raised yet, as clock times are never negative.
    float servicesLoginAt = -1;
    std::vector<engine::Subscription> subs;
};

TEST_F(ServicesTest, FreshSignInRunsTheStepsInOrderAndRaisesTheDelayedEventOnUnscaledTime) {
    start();
    ASSERT_TRUE(signedIn());
    float signedInAt = engine::Time::unscaledTime;
    EXPECT_TRUE(UserAuth::Instance->isServicesInitialized);
    EXPECT_TRUE(UserAuth::IsSignedIn());
    std::string id = engine::gameservices::AuthenticationService::Instance()->PlayerId();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(storedPlayerId(), id);
    EXPECT_TRUE(inOrder({"game services: analytics data collection started",
                         "Consent has been provided. The SDK is now collecting data!", "User Login Success",
                         "Player ID: " + id}));

    // The game is frozen (as while hidden); the sign-in event still comes half a second later.
    engine::Time::timeScale = 0;
    // 0.4 s is still short of the half-second delay. The next 0.2 s carry it past, to 0.6.
    run(0.4);
    EXPECT_EQ(servicesLoginAt, -1);
    run(0.2);
    ASSERT_GT(servicesLoginAt, 0);
    // Both times are seen only at frame steps, so one and a half frames, 0.05 s, are allowed.
    EXPECT_NEAR(servicesLoginAt - signedInAt, 0.5, 1.5 * kFrame);
    // A further second would reveal an event raised twice. The list also fixes that the settings
    // are fetched before the delayed sign-in event.
    run(1);
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "userLogin", "fetched", "servicesLogin"}));
}

TEST_F(ServicesTest, AlreadySignedInStartSignsInWithoutTheServicesLoginEvent) {
    start();
    ASSERT_TRUE(signedIn());
    run(1);
    std::string id = storedPlayerId();
    ASSERT_FALSE(id.empty());

    events.clear();
    engine::Log::clearCaptured();
    // The same data directory makes this the next start of the app, with the stored player still
    // known.
    start();
    ASSERT_TRUE(signedIn());
    // Four times the delay of the sign-in event, so its absence from the list is not just a matter
    // of waiting longer.
    run(2);
    EXPECT_TRUE(logged("Player ID: " + id));
    EXPECT_EQ(events, (std::vector<std::string>{"initialized", "userLogin", "fetched"}));
    EXPECT_EQ(storedPlayerId(), id);
}

TEST_F(ServicesTest, FailedStartUpIsLoggedAndTheGameRunsOnWithTheDefaults) {
    for (const char* fault : {"servicesFailInit=true", "servicesFailSignIn=true"}) {
        SCOPED_TRACE(fault);
        // Set again on every pass, so the checks below show that this failed start left the values
        // alone.
        RemoteConfig::crushBranchMultiplier = 1.3f;
        RemoteConfig::adsMultiplier = 2.4f;
        events.clear();
        engine::Log::clearCaptured();
        start({fault}, {"activeLevel=3"});
        run(2);
        EXPECT_TRUE(logged("error: step sequence on 'Services/UserAuth' failed: ")) << log();
        EXPECT_FALSE(logged("User Login Success"));
        EXPECT_FALSE(UserAuth::IsSignedIn());
        // Every applied fetch logs this line, so its absence means that no settings were applied,
        // not even the defaults.
        EXPECT_FALSE(logged("crushBranchMultiplier: "));
        EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, 1.3f);
        EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, 2.4f);
        EXPECT_EQ(std::count(events.begin(), events.end(), "userLogin"), 0);
        // The rest of the game is unaffected.
        ASSERT_EQ(press("HomeCanvas/Menu/StartButton"), "");
        run(0.5);
        EXPECT_EQ(gameManager::Instance()->activeLevelNumber, 3);
    }
}

TEST_F(ServicesTest, RemoteSettingsComeFromTheServerThenTheCacheThenTheDefaults) {
    testsupport::DevServer server(
        {.remoteConfigJson = R"({"adsMultiplier": 4.5, "crushBranchMultiplier": 2.25})"});
    std::string url = "remoteConfigUrl=" + server.baseUrl() + "/remote-config";

    struct Case {
        const char* what;
        bool serverUp;
        bool freshData;
        const char* originLine;
        float crush, ads;
    };
    // The order matters: the first case fills the cache, the second reads it with the server
    // stopped, and the third wipes the directory so that only the defaults remain.
    const Case cases[] = {
        {"remote", true, false, nullptr, 2.25f, 4.5f},
        {"cached", false, false, "using the cached settings", 2.25f, 4.5f},
        {"default", false, true, "using the defaults", 1.3f, 2.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server is stopped once, in the second case. The third finds it already down.
        if (!c.serverUp && server.running()) server.stop();
        if (c.freshData) {
            std::filesystem::remove_all(dataDir);
            std::filesystem::create_directories(dataDir);
        }
        // Values other than both answers, so an applied fetch shows.
        RemoteConfig::crushBranchMultiplier = 9;
        RemoteConfig::adsMultiplier = 9;
        events.clear();
        engine::Log::clearCaptured();
        start({url});
        ASSERT_TRUE(runUntil([this] { return logged("adsMultiplier: "); }, 10)) << log();
        if (c.originLine) {
            EXPECT_TRUE(logged(c.originLine)) << log();
        }
        EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, c.crush);
        EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, c.ads);
        // Both values are logged on every applied fetch, whatever the origin.
        EXPECT_EQ(count("crushBranchMultiplier: " + engine::fmt::General(c.crush)), 1u);
        EXPECT_EQ(count("adsMultiplier: " + engine::fmt::General(c.ads)), 1u);
        EXPECT_EQ(std::count(events.begin(), events.end(), "fetched"), 1);
        // Falling back to the defaults writes no cache file, so in the last case the wiped
        // directory stays without one.
        EXPECT_EQ(std::filesystem::exists(dataDir / "remote-config-cache.json"), !c.freshData);
    }
}

TEST_F(ServicesTest, MissingKeyOrBrokenReplyFallsBackWithoutLosingTheCache) {
    testsupport::DevServer server({.testFaults = true, .remoteConfigJson = R"({"adsMultiplier": 3})"});
    std::string url = "remoteConfigUrl=" + server.baseUrl() + "/remote-config";
    start({url});
    ASSERT_TRUE(runUntil([this] { return logged("adsMultiplier: "); }, 10));
    // A key the answer lacks takes its default.
    EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, 1.3f);
    EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, 3.0f);

    // A reply that is not settings is a failed fetch: the cache of the good one answers.
    server.notJsonNext(1, "/remote-config");
    // Back to 2.4 before the second start, so the 3 found afterwards can only have come from the
    // cache.
    RemoteConfig::crushBranchMultiplier = RemoteConfig::kDefaultCrushBranchMultiplier;
    RemoteConfig::adsMultiplier = RemoteConfig::kDefaultAdsMultiplier;
    engine::Log::clearCaptured();
    start({url});
    ASSERT_TRUE(runUntil([this] { return logged("adsMultiplier: "); }, 10));
    EXPECT_TRUE(logged("using the cached settings"));
    EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, 3.0f);
}

TEST_F(ServicesTest, RemoteSettingsThatAreNoPercentAreRefusedWithTheirDefaults) {
    testsupport::DevServer server({.testFaults = true});
    std::string url = "remoteConfigUrl=" + server.baseUrl() + "/remote-config";
    struct Case {
        const char* body;
        float crush, ads;
        bool warned;
    };
    // 0 and 100 themselves are accepted. 1e39 is beyond the range of a float, 100.5 lies just
    // outside the limit, and the text "9" is refused rather than converted.
    const Case cases[] = {
        {R"({"adsMultiplier": 100, "crushBranchMultiplier": 0})", 0, 100, false},
        {R"({"adsMultiplier": 1e39, "crushBranchMultiplier": -1e39})", 1.3f, 2.4f, true},
        {R"({"adsMultiplier": -1, "crushBranchMultiplier": 100.5})", 1.3f, 2.4f, true},
        {R"({"adsMultiplier": "9", "crushBranchMultiplier": null})", 1.3f, 2.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Removes the cache of the case before, which could otherwise supply values in place of
        // this reply.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        server.replyNext(200, c.body, 1, "/remote-config");
        engine::Log::clearCaptured();
        start({url});
        ASSERT_TRUE(runUntil([this] { return logged("adsMultiplier: "); }, 10)) << log();
        EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, c.crush);
        EXPECT_FLOAT_EQ(RemoteConfig::adsMultiplier, c.ads);
        // Compared with the flag in both directions: a refused value must be reported, and the
        // accepted limits must cause no warning.
        EXPECT_EQ(logged("The remote setting adsMultiplier must be a number from 0 to 100; using 2.4."),
                  c.warned)
            << log();
        EXPECT_EQ(
            logged("The remote setting crushBranchMultiplier must be a number from 0 to 100; using 1.3."),
            c.warned)
            << log();
    }
}

}  // namespace
