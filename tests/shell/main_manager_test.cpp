#include "shell/main_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "platform/core/Log.h"

namespace {

using namespace std::chrono;

TEST(main_manager_GetPrettyDate, AgeTable) {
    struct Case {
        seconds age;
        std::optional<std::string> text;
    };
    constexpr long long D = 86400, H = 3600;
    const std::vector<Case> cases = {
        {seconds(0), "just now"},
        {seconds(59), "just now"},
        {seconds(60), "1 minute ago"},
        {seconds(119), "1 minute ago"},
        {seconds(120), "2 minutes ago"},
        {seconds(3599), "59 minutes ago"},
        {seconds(3600), "1 hour ago"},
        {seconds(7199), "1 hour ago"},
        {seconds(7200), "2 hours ago"},
        {seconds(23 * H + 59 * 60 + 59), "23 hours ago"},
        {seconds(D), "yesterday"},
        {seconds(D + 23 * H), "yesterday"},
        {seconds(2 * D), "2 days ago"},
        {seconds(6 * D + 23 * H), "6 days ago"},
        {seconds(7 * D), "1 weeks ago"},
        {seconds(8 * D), "2 weeks ago"},
        {seconds(30 * D + 23 * H), "5 weeks ago"},
        {seconds(31 * D), std::nullopt},
        // In the future: under a day reads as just now, a day or more gives nothing.
        {seconds(-5), "just now"},
        {seconds(-(D - 1)), "just now"},
        {seconds(-D), std::nullopt},
    };
    const auto now = system_clock::time_point(seconds(1'800'000'000));
    for (const auto& c : cases) {
        EXPECT_EQ(main_manager::GetPrettyDate(now - c.age, now), c.text) << "age " << c.age.count() << " s";
    }
}

class MainManagerScene : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        build();
        manager_ = mm;
    }
    main_manager* manager_ = nullptr;
};

TEST_F(MainManagerScene, InstanceAndUserId) {
    EXPECT_EQ(main_manager::Instance(), manager_);
    EXPECT_EQ(main_manager::userID(), "");
    store.SetString("userID", "abc123");
    EXPECT_EQ(main_manager::userID(), "abc123");
}

TEST_F(MainManagerScene, DrainRunsActionsQueuedFromAnotherThreadDuringTheDrain) {
    std::vector<int> ran;
    main_manager::RunOnMainThread.push([&] {
        ran.push_back(1);
        std::thread t([&] { main_manager::RunOnMainThread.push([&] { ran.push_back(2); }); });
        t.join();
    });
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // Queued after this frame's drain: runs in the next frame.
    std::thread t([&] { main_manager::RunOnMainThread.push([&] { ran.push_back(3); }); });
    t.join();
    EXPECT_EQ(ran.size(), 2u);
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainManagerScene, ThrowingActionIsLoggedAndTheRestWaitForTheNextFrame) {
    engine::Log::setCapture(true);
    engine::Log::clearCaptured();
    std::vector<int> ran;
    main_manager::RunOnMainThread.push([&] { ran.push_back(1); });
    main_manager::RunOnMainThread.push([] { throw std::runtime_error("bad payload"); });
    main_manager::RunOnMainThread.push(nullptr);
    main_manager::RunOnMainThread.push([&] { ran.push_back(3); });
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    EXPECT_NE(engine::Log::captured().find("bad payload"), std::string::npos);
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    engine::Log::setCapture(false);
}

TEST_F(MainManagerScene, NoDrainWhileTheObjectIsSwitchedOff) {
    int ran = 0;
    manager_->gameObject().SetActive(false);
    main_manager::RunOnMainThread.push([&] { ++ran; });
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, 0);
    manager_->gameObject().SetActive(true);
    scene.tick(1.0f / 30);
    EXPECT_EQ(ran, 1);
}

TEST_F(MainManagerScene, VibrationPulseLogsAroundATenthOfASecond) {
    engine::Log::setCapture(true);
    engine::Log::clearCaptured();
    manager_->TriggerVibration();
    EXPECT_NE(engine::Log::captured().find("Vibration has Started"), std::string::npos);
    EXPECT_EQ(engine::Log::captured().find("Vibration has Ended"), std::string::npos);
    for (int i = 0; i < 4; ++i) scene.tick(1.0f / 30);
    EXPECT_NE(engine::Log::captured().find("Vibration has Ended"), std::string::npos);
    engine::Log::setCapture(false);
}

}  // namespace
