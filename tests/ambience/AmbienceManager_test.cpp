/*
 * Checks when the game turns from day to night, first on LightEventsManager and FixedSizeQueue
 * alone, then on a whole AmbienceManager in a small scene. The AmbienceScene fixture builds the
 * sky, weathers and bloom template, stops the clock and records each darkness announcement in
 * heard. Tests that depend on the hour set "deviceTime" before their first frame, because startup
 * reads it there, and then move the clock or call TimerUpdate by hand. Results are read from
 * heard, the captured log and the bloom clones among the scene's roots.
 */
#include "ambience/AmbienceManager.h"

#include <gtest/gtest.h>

#include "ambience/FixedSizeQueue.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

TEST(Darkness, TableAtTheBoundaries) {
    struct Case {
        int hour, minute;
        float weather;
        bool night;
    };
    // Daylight and weather darkness work together. At noon a weather of 0.79 is still day and 0.8
    // is night. Daylight steps up from 0.8 at 19:30 to about 0.99 at 19:31, so under a 0.8 weather
    // it is night at 19:30, day from 19:31 and night again at 19:51.
    Case cases[] = {
        {4, 59, 0.35f, true},   {5, 0, 0.35f, true},   {6, 24, 0.35f, true},   {6, 25, 0.35f, false},
        {8, 59, 0.35f, false},  {9, 0, 0.35f, false},  {19, 30, 0.35f, false}, {19, 31, 0.35f, false},
        {20, 36, 0.35f, false}, {20, 37, 0.35f, true}, {21, 12, 0.35f, true},  {21, 13, 0.35f, true},
        {4, 59, 0.0f, true},    {21, 12, 0.0f, true},  {12, 0, 0.79f, false},  {12, 0, 0.8f, true},
        {9, 0, 0.8f, true},     {8, 12, 0.8f, true},   {8, 13, 0.8f, false},   {8, 59, 0.8f, false},
        {19, 30, 0.8f, true},   {19, 31, 0.8f, false}, {19, 50, 0.8f, false},  {19, 51, 0.8f, true},
    };
    Scene scene;  // night clones the bloom template, which this scene lacks
    for (auto& c : cases) {
        LightEventsManager m(false);
        m.CalculateWeight(float(c.hour), c.minute, c.weather);
        EXPECT_EQ(m.isNightActive, c.night)
            << c.hour << ":" << c.minute << " w=" << c.weather << " d=" << m.activeDarknessWeight;
    }
    EXPECT_FLOAT_EQ(LightEventsManager::Daylight(19, 30), 0.8f);
    EXPECT_NEAR(LightEventsManager::Daylight(19, 31), 0.99f, 0.001f);
}

TEST(Darkness, EventOnlyOnChanges) {
    Scene scene;
    LightEventsManager m(false);
    std::vector<bool> seen;
    m.OnNightActive.add([&](bool n) { seen.push_back(n); });
    // A fresh manager counts as day, so this noon call raises nothing, and neither does 23:30,
    // which stays night.
    m.CalculateWeight(12, 0, 0.35f);
    m.CalculateWeight(23, 0, 0.35f);
    m.CalculateWeight(23, 30, 0.35f);
    m.CalculateWeight(12, 0, 0.35f);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(Queue, DropsTheOldestAndAverages) {
    FixedSizeQueue<float> q(3);
    EXPECT_EQ(q.Average([](float v) { return v; }), 0);
    // Capacity is three, so 4 pushes out 1 and the average is (2 + 3 + 4) / 3 = 3.
    for (float v : {1.f, 2.f, 3.f, 4.f}) q.Enqueue(v);
    EXPECT_EQ(q.queue, (std::deque<float>{2, 3, 4}));
    EXPECT_FLOAT_EQ(q.Average([](float v) { return v; }), 3);
}

namespace {
// A scene with a sky, three weathers and the ambience, as the game authors it.
struct AmbienceScene : ::testing::Test {
    Scene scene;
    WeatherSphere* sky = nullptr;
    WeatherProfile* clear = nullptr;
    WeatherProfile* storm = nullptr;
    WeatherProfile* never = nullptr;
    AmbienceManager* ambience = nullptr;
    std::vector<bool> heard;
    EventHandle listener = 0;

    void SetUp() override {
        Random::seed(3);
        Log::setCapture(true);
        Log::clearCaptured();
        scene.beginBuild();
        GameObject* skyObj = scene.createObject("Sky");
        sky = skyObj->AddComponent<WeatherSphere>();
        sky->clockSpeed = 0;  // the tests move the clock by hand
        skyObj->AddComponent<WeatherModule>()->defaultTransitionSeconds = 0.5f;
        clear = scene.createObject("Clear", skyObj)->AddComponent<WeatherProfile>();
        storm = scene.createObject("Storm", skyObj)->AddComponent<WeatherProfile>();
        never = scene.createObject("Never", skyObj)->AddComponent<WeatherProfile>();
        GameObject* bloom = scene.createTemplate("NightBloomVolume");
        (void)bloom;
        ambience = scene.createObject("Ambience")->AddComponent<AmbienceManager>();
        // Frequencies 1, 3 and 0 give clear a quarter of the draws, storm three quarters and never
        // none; the last number is the weather's darkness.
        ambience->availableWeatherProfiles = {{clear, 1, 0.0f}, {storm, 3, 0.8f}, {never, 0, 1.0f}};
        scene.endBuild();
        listener = AmbienceManager::OnDarknessChanged.add([this](bool n) { heard.push_back(n); });
    }
    void TearDown() override {
        // The event is static and the listener captures this fixture, so it must go before the
        // fixture does.
        AmbienceManager::OnDarknessChanged.remove(listener);
        Log::setCapture(false);
        Config::reset();
    }
    int bloomClones() {
        int n = 0;
        // Destroyed clones can stay among the roots until they are removed, so pending ones are
        // not counted.
        for (auto& r : scene.roots())
            if (r->name == "NightBloomVolume(Clone)" && !r->destroyPending()) ++n;
        return n;
    }
    void frames(int n) {
        // Ten frames make one second, twice the default weather transition.
        for (int i = 0; i < n; ++i) scene.tick(0.1f);
    }
};
}  // namespace

TEST_F(AmbienceScene, StartupByDayAnnouncesTwiceAndByNightThreeTimes) {
    Config::set("deviceTime", "12:00");
    // With storm in the list a draw of it could make noon night (0.2 + 0.8), so only clear is
    // left.
    ambience->availableWeatherProfiles = {{clear, 1, 0.0f}};
    frames(1);
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    EXPECT_NE(Log::captured().find("Custom Time Set Hour : 12 Minutes : 0"), std::string::npos);
    EXPECT_EQ(bloomClones(), 0);
}

TEST_F(AmbienceScene, StartupAtNightClonesTheBloomOnceAndDayDestroysIt) {
    Config::set("deviceTime", "22:00");
    frames(1);
    EXPECT_EQ(heard, (std::vector<bool>{true, true, true}));
    EXPECT_NE(Log::captured().find("Night Active"), std::string::npos);
    EXPECT_EQ(bloomClones(), 1);
    frames(20);  // ticks at night clone nothing more
    EXPECT_EQ(bloomClones(), 1);
    ambience->activeWeather = {clear, 1, 0.0f};
    sky->SetTime(12, 0);
    frames(11);
    EXPECT_EQ(bloomClones(), 0);
    EXPECT_EQ(heard.back(), false);
    EXPECT_NE(Log::captured().find("Day Active"), std::string::npos);
}

TEST_F(AmbienceScene, WeightedChoiceNeverDrawsFrequencyZero) {
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        Weathers w = ambience->GetRandomWeatherProfile();
        counts[w.weatherProfile.get() == clear ? 0 : w.weatherProfile.get() == storm ? 1 : 2]++;
    }
    EXPECT_EQ(counts[2], 0);
    // A share near a quarter over 4000 draws has a standard deviation of about 0.007, so 0.03
    // leaves more than four of them as margin.
    EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.03);
}

TEST_F(AmbienceScene, MinutesZeroAndFiftyNineRedrawTheWeather) {
    Config::set("deviceTime", "12:30");
    frames(1);
    int draws = 0;
    for (int minute : {1, 30, 58, 0, 59}) {
        // With frequency 0 this profile cannot be drawn, so any redraw shows up as a change of
        // profile.
        ambience->activeWeather = {never, 0, 0.0f};
        sky->SetTime(12, minute);
        ambience->TimerUpdate();
        if (ambience->activeWeather.weatherProfile.get() != never)
            ++draws;
        else
            EXPECT_TRUE(minute != 0 && minute != 59) << minute;
    }
    EXPECT_EQ(draws, 2);
}

TEST_F(AmbienceScene, TheFourWarnings) {
    Config::set("deviceTime", "12:30");
    frames(1);
    struct Case {
        std::function<void()> arrange;
        const char* warning;
    };
    // The order matters: each step builds on the state left by the one before. The module is
    // destroyed, then a new one without a weather is added, and that one is given storm while
    // activeWeather still names clear.
    Case cases[] = {
        {[&] { ambience->activeWeather = {}; }, "Active Weather is null."},
        {[&] {
             ambience->activeWeather = {clear, 1, 0};
             scene.Destroy(sky->weatherModule());
             frames(1);
         },
         "Weather Sphere or Weather Module is null."},
        {[&] { sky->gameObject().AddComponent<WeatherModule>(); }, "Current Weather Profiles are null."},
        {[&] { sky->weatherModule()->SetWeather(storm); },
         "Weather profile not found for the active weather profile."},
    };
    for (auto& c : cases) {
        c.arrange();
        Log::clearCaptured();
        ambience->TimerUpdate();
        EXPECT_NE(Log::captured().find(std::string("warning: ") + c.warning), std::string::npos) << c.warning;
    }
}

TEST_F(AmbienceScene, StormDarknessFollowsItsBlendWeight) {
    // Half past keeps TimerUpdate from redrawing the weather, which it does at minutes 0 and 59.
    Config::set("deviceTime", "12:30");
    frames(1);
    // Startup may have drawn storm, so clear is blended in fully first.
    ambience->ChangeWeather({clear, 1, 0.0f});
    frames(10);
    ambience->ChangeWeather({storm, 3, 0.8f});
    ambience->TimerUpdate();
    EXPECT_FALSE(ambience->isNightActive());  // storm just started blending in
    frames(10);
    ambience->TimerUpdate();
    EXPECT_TRUE(ambience->isNightActive());  // fully blended: 0.2 + 0.8
}

TEST_F(AmbienceScene, MissingSkyIsAnError) {
    scene.Destroy(&sky->gameObject());
    frames(1);
    Log::clearCaptured();
    ambience->SetTimeCurrentTime(10, 0);
    EXPECT_NE(Log::captured().find("error: Weather Sphere is null"), std::string::npos);
}
