#pragma once
// The whole game scene headless on the virtual clock, with a fresh data directory, short ad and
// service delays and no remote-settings server unless a test names one. Log lines are captured.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/HttpClient.h"

class GameFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override {
        dataDir =
            std::filesystem::temp_directory_path() /
            ("services-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::Log::setEcho(false);
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
    }
    void TearDown() override {
        driver.reset();
        session.reset();
        engine::Log::closeFile();
        engine::Log::setCapture(false);
        engine::Log::setEcho(true);
        engine::Config::reset();
        std::filesystem::remove_all(dataDir);
    }

    // Starts a run of the game on dataDir; a later call is the next start of the app on the same data.
    void start(std::vector<std::string> settings = {}, std::vector<std::string> store = {}) {
        driver.reset();
        session.reset();
        engine::Config::reset();
        Options o;
        o.headless = true;
        o.dataDir = dataDir.string();
        o.seed = 11;
        o.configSets = {"adsInitSeconds=0.1",       "adsLoadSeconds=0.1",        "adsRewardedSeconds=1",
                        "adsInterstitialSeconds=1", "servicesDelaySeconds=0.05", "remoteConfigUrl="};
        o.configSets.insert(o.configSets.end(), settings.begin(), settings.end());
        o.storeSets = {"userName=Tester", "userID=player-1"};
        o.storeSets.insert(o.storeSets.end(), store.begin(), store.end());
        session = std::make_unique<GameSession>();
        std::string err = session->start(o);
        ASSERT_EQ(err, "");
        driver = std::make_unique<HeadlessDriver>(*session);
    }

    // Runs frames for that many seconds of unscaled time, letting HTTP replies in as they come.
    void run(double seconds) {
        long n = long(seconds / kFrame + 0.5);
        for (long i = 0; i < n; ++i) {
            if (engine::HttpClient::instance().inFlight() > 0)
                engine::HttpClient::instance().waitForActivity(20);
            driver->frame();
        }
    }
    // Runs until the condition holds, for at most `seconds`.
    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        long n = long(seconds / kFrame);
        for (long i = 0; i < n && !done(); ++i) run(kFrame);
        return done();
    }
    std::string press(const std::string& path) {
        return driver->runSteps(nlohmann::json::array({{{"press", path}}}), dataDir.string());
    }
    engine::Scene& scene() { return session->scene(); }
    std::string log() const { return engine::Log::captured(); }
    bool logged(const std::string& line) const { return log().find(line) != std::string::npos; }
    size_t count(const std::string& line) const {
        size_t n = 0;
        std::string all = log();
        for (size_t p = all.find(line); p != std::string::npos; p = all.find(line, p + line.size())) ++n;
        return n;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<HeadlessDriver> driver;
};
