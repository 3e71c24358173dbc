#pragma once
// Stand-in for the sky, weather and time-of-day system of the scene. The sky object (`WeatherSphere`)
// keeps the sky clock, which runs on by itself, and its weather module (`WeatherModule`) blends between
// weather profiles. Profiles are scene objects carrying a `WeatherProfile` that describes their look.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"
#include "platform/render/Light.h"

namespace engine {

class WeatherProfile : public Component {
    ENGINE_COMPONENT(WeatherProfile)
  public:
    // How the sky looks while this weather is fully blended in.
    Color skyTint{1, 1, 1, 1};  // multiplies the clear-sky colours of the time of day
    float cloudCover = 0.1f;    // 0..1
    float rain = 0;             // 0..1
    float snow = 0;             // 0..1
    float fog = 0;              // 0..1
    float lightning = 0;        // 0..1, flashes per storm
    float sunIntensity = 1;     // multiplies the sun and moon light

    void fields(FieldVisitor& v) override {
        v.field("skyTint", skyTint);
        v.field("cloudCover", cloudCover);
        v.field("rain", rain);
        v.field("snow", snow);
        v.field("fog", fog);
        v.field("lightning", lightning);
        v.field("sunIntensity", sunIntensity);
    }
    const std::string& profileName() const { return name(); }
};

struct WeatherWeight {
    Ref<WeatherProfile> profile;
    float weight = 0;
};

class WeatherModule : public Component {
    ENGINE_COMPONENT(WeatherModule)
  public:
    float defaultTransitionSeconds = 8;  // unscaled seconds for a full blend

    void fields(FieldVisitor& v) override { v.field("defaultTransitionSeconds", defaultTransitionSeconds); }
    void Update() override;

    // Blends to the profile over the default transition.
    void SetWeather(WeatherProfile* profile);
    // Null until a weather has been set: the sky has no list of current profiles yet.
    const std::vector<WeatherWeight>* currentWeatherProfiles() const {
        return hasProfiles_ ? &current_ : nullptr;
    }
    WeatherProfile* target() const { return target_.get(); }
    // Blended look of the current profiles (weights sum to 1).
    struct Look {
        Color skyTint{1, 1, 1, 1};
        float cloudCover = 0, rain = 0, snow = 0, fog = 0, lightning = 0, sunIntensity = 1;
    };
    Look blendedLook() const;

  private:
    std::vector<WeatherWeight> current_;
    Ref<WeatherProfile> target_;
    bool hasProfiles_ = false;
};

class WeatherSphere : public Component {
    ENGINE_COMPONENT(WeatherSphere)
  public:
    // Sky hours per real hour: 1 keeps the sky on the player's clock. The setting "skyClockSpeed" overrides.
    float clockSpeed = 1;
    static constexpr double kMaxClockSpeed = 86400;  // a sky day per second
    // Hours, [0, 24). Double, so that a frame's step of a few milliseconds of sky time is kept whole at
    // any hour.
    double timeOfDay = 12;
    Ref<Light> sunLight;  // lit by day, dimmed to moonlight at night
    float sunIntensity = 1.1f;
    float moonIntensity = 0.45f;

    void fields(FieldVisitor& v) override {
        v.field("clockSpeed", clockSpeed);
        v.field("timeOfDay", timeOfDay);
        v.field("sunLight", sunLight);
        v.field("sunIntensity", sunIntensity);
        v.field("moonIntensity", moonIntensity);
    }
    void Awake() override;
    void Update() override;

    // The scene's sky object, looked up afresh (null when the scene has none).
    static WeatherSphere* Find();
    WeatherModule* weatherModule() const { return GetComponent<WeatherModule>(); }

    int hours() const;
    int minutes() const;
    void SetTime(int hour, int minute);

  private:
    // Writes the time of day and the blended weather into the sky the renderer draws.
    void applyLook();
};

// The device's local time of day; the setting "deviceTime" ("HH:MM") stands in for the clock in tests.
struct DeviceClock {
    int hour = 0;
    int minute = 0;
    static DeviceClock Now();
    // "HH:MM" with 0-23 and 0-59, or nothing.
    static std::optional<DeviceClock> Parse(const std::string& text);
};

}  // namespace engine
