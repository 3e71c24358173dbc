/*
 * Runs the sky clock on a bare scene and checks that it keeps pace with the played time, reads
 * back the hour and minute it was given, and falls back to speed 1 when its setting is unusable.
 * The time of day is a number of hours from 0 up to but not including 24, which SetTime places and
 * each scene tick moves on by the frame time multiplied by the clock speed.
 */
#include "platform/sdk/sky/WeatherSphere.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

using namespace engine;

namespace {
struct SkyScene : ::testing::Test {
    Scene scene;
    // Null until build() has run; the scene owns the object.
    WeatherSphere* sky = nullptr;

    void SetUp() override {
        Log::setCapture(true);
        Log::clearCaptured();
    }
    void TearDown() override {
        Log::setCapture(false);
        Config::reset();
    }
    void build() {
        scene.beginBuild();
        sky = scene.createObject("Sky")->AddComponent<WeatherSphere>();
        scene.endBuild();
    }
    // Sky seconds since the start hour, across midnight.
    double secondsSince(double startHour) const {
        // From 23:55 to 0:05 the difference is about -23.833 hours; adding 24 gives 0.167 hours,
        // or 600 seconds. This holds for spans shorter than a day.
        double h = sky->timeOfDay - startHour;
        if (h < 0) h += 24;
        return h * 3600;
    }
};
}  // namespace

// Minutes of play at speed 1 move the sky by as many minutes, at any hour and frame rate.
TEST_F(SkyScene, SpeedOneFollowsThePlayersClock) {
    build();
    struct Run {
        float dt;
        double seconds;
    };
    // The ten-minute runs cross an hour, and from 23:55 midnight. The 0.001 second frame tests
    // precision: it is about 0.00000028 hours, while floats near 23 lie about 0.0000019 apart, so
    // a clock kept in a float would stand still.
    const Run runs[] = {{1.0f / 30, 600}, {1.0f / 60, 600}, {0.001f, 60}};
    const int hours[] = {0, 9, 16, 23};
    for (const Run& run : runs) {
        for (int hour : hours) {
            float dt = run.dt;
            SCOPED_TRACE("dt " + std::to_string(dt) + " from " + std::to_string(hour) + ":55");
            sky->SetTime(hour, 55);
            double start = sky->timeOfDay;
            double played = 0;
            while (played < run.seconds - 1e-9) {
                scene.tick(dt);
                played += double(dt);
            }
            EXPECT_NEAR(secondsSince(start), played, played * 0.001);
            EXPECT_GE(sky->timeOfDay, 0);
            EXPECT_LT(sky->timeOfDay, 24);
        }
    }
}

TEST_F(SkyScene, HoursAndMinutesReadBackWhatWasSet) {
    build();
    // With the clock stopped the tick cannot move the time. A minute such as 13:29 has no exact
    // value as a fraction of an hour, so plain truncation could read back 28.
    sky->clockSpeed = 0;
    for (int hour : {0, 4, 13, 23})
        for (int minute : {0, 1, 29, 50, 59}) {
            sky->SetTime(hour, minute);
            scene.tick(1.0f / 30);
            EXPECT_EQ(sky->hours(), hour);
            EXPECT_EQ(sky->minutes(), minute);
        }
}

TEST(SkyClockSetting, ASpeedThatIsNoUsableNumberIsRefusedAndTheClockRuns) {
    struct Case {
        const char* value;
        float speed;
        bool warned;
    };
    const Case cases[] = {
        {"3600", 3600, false}, {"0", 0, false},     {"1e999", 1, true}, {"nan", 1, true},
        {"1e30", 1, true},     {"-1e999", 1, true}, {"-2", 1, true},    {"fast", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Config::reset();
        // The override is accepted even for unusable values. Their refusal shows once the sky is
        // built, as a warning and a speed of 1.
        ASSERT_EQ(Config::applyOverride(std::string("skyClockSpeed=") + c.value), "");
        Log::setCapture(true);
        Log::clearCaptured();
        Scene scene;
        scene.beginBuild();
        auto* s = scene.createObject("Sky")->AddComponent<WeatherSphere>();
        scene.endBuild();
        s->SetTime(10, 0);
        for (int i = 0; i < 30; ++i) scene.tick(1.0f / 30);
        EXPECT_EQ(s->clockSpeed, c.speed);
        EXPECT_EQ(
            Log::captured().find("The setting skyClockSpeed must be a number from 0 to 86400; using 1.") !=
                std::string::npos,
            c.warned)
            << Log::captured();
        // Thirty frames make one second, so the sky moves by as many seconds as its speed: at 3600
        // it goes from 10:00 to 11:00. The fixed 1e-9 leaves room for rounding at speed 0.
        EXPECT_NEAR((s->timeOfDay - 10) * 3600, c.speed, 1e-6 * c.speed + 1e-9);
    }
    Log::setCapture(false);
    Config::reset();
}
