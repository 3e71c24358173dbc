// The sky's weather blend as the ambience drives it: a draw on every tick of a sky minute.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/sdk/sky/WeatherSphere.h"

using namespace engine;

namespace {

class WeatherBlend : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30;
    static constexpr float kTransition = 8;

    void SetUp() override {
        scene.beginBuild();
        GameObject* sky = scene.createObject("Sky");
        module = sky->AddComponent<WeatherModule>();
        module->defaultTransitionSeconds = kTransition;
        clear = profile(sky, "Clear", 0, 0, 0.15f);
        rain = profile(sky, "Rain", 0.75f, 0, 0.9f);
        snow = profile(sky, "Snow", 0, 0.8f, 0.8f);
        scene.endBuild();
    }
    WeatherProfile* profile(GameObject* sky, const char* name, float r, float s, float clouds) {
        auto* p = scene.createObject(name, sky)->AddComponent<WeatherProfile>();
        p->rain = r;
        p->snow = s;
        p->cloudCover = clouds;
        return p;
    }
    // The largest change of the look between two frames.
    static float change(const WeatherModule::Look& a, const WeatherModule::Look& b) {
        return std::max(
            {std::abs(a.rain - b.rain), std::abs(a.snow - b.snow), std::abs(a.cloudCover - b.cloudCover)});
    }

    Scene scene;
    WeatherModule* module = nullptr;
    WeatherProfile *clear = nullptr, *rain = nullptr, *snow = nullptr;
};

// Two minutes of a draw every second: whatever is drawn, the look moves on from what is on screen by
// no more than a full transition allows, frame by frame.
TEST_F(WeatherBlend, ADrawEverySecondBlendsOnFromTheLookOnScreen) {
    module->SetWeather(clear);
    scene.tick(kFrame);
    WeatherProfile* pool[] = {clear, clear, rain, snow};
    Random::seed(19);
    WeatherModule::Look before = module->blendedLook();
    float worst = 0;
    for (int frame = 0; frame < 120 * 30; ++frame) {
        if (frame % 30 == 0) module->SetWeather(pool[Random::Range(0, 4)]);
        scene.tick(kFrame);
        WeatherModule::Look now = module->blendedLook();
        worst = std::max(worst, change(before, now));
        before = now;
    }
    // A look value spans at most 0.8 between profiles, so a transition moves it 0.8 / (8 * 30) a frame;
    // two profiles fading out together may double that. A restarted blend would jump by the whole span.
    EXPECT_LE(worst, 2 * 0.8f / (kTransition * 30));
}

// Drawing the weather that is showing, fully or still blending in, changes nothing.
TEST_F(WeatherBlend, DrawingTheWeatherShowingChangesNothing) {
    module->SetWeather(clear);
    scene.tick(kFrame);
    module->SetWeather(rain);
    for (int i = 0; i < 60; ++i) scene.tick(kFrame);  // two seconds into the blend
    for (int i = 0; i < 30; ++i) {
        module->SetWeather(rain);  // drawn again on every frame of the third second
        scene.tick(kFrame);
    }
    WeatherModule::Look mid = module->blendedLook();
    EXPECT_NEAR(mid.rain, 0.75f * 3 / kTransition, 0.01f) << "three seconds into the blend";

    for (int i = 0; i < 30 * 10; ++i) scene.tick(kFrame);
    WeatherModule::Look full = module->blendedLook();
    ASSERT_FLOAT_EQ(full.rain, 0.75f);
    for (int i = 0; i < 30 * 5; ++i) {
        if (i % 30 == 0) module->SetWeather(rain);
        scene.tick(kFrame);
        EXPECT_EQ(change(full, module->blendedLook()), 0.0f);
    }
}

}  // namespace
