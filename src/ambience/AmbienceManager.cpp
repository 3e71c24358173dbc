/*
 * Chooses a weather, feeds it to the sky and derives day or night from the result. Start creates
 * the LightEventsManager, subscribes to it, draws a weather and sets the clock; from then on a
 * repeating TimerUpdate passes time and weather to CalculateWeight. A change of the flag comes
 * back through OnNightActive and goes out on the static OnDarknessChanged, which listeners can use
 * without holding an instance.
 */
#include "ambience/AmbienceManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

void AmbienceManager::Awake() {
    Instance = this;
}

void AmbienceManager::Start() {
    _lightEventsManager = std::make_unique<LightEventsManager>(false);
    InvokeRepeating("TimerUpdate", 0.1f, 1.0f);
    // The subscription has to precede SetTimeCurrentTime, whose TimerUpdate may already turn the
    // flag to night.
    nightHandler_ = _lightEventsManager->OnNightActive.add([this](bool night) { OnNightActive(night); });
    ChangeWeather(GetRandomWeatherProfile());
    engine::DeviceClock now = engine::DeviceClock::Now();
    SetTimeCurrentTime(now.hour, now.minute);
    if (OnDarknessChanged.handlerCount() > 0) OnDarknessChanged.raise(isNightActive());
}

void AmbienceManager::OnDestroy() {
    if (_lightEventsManager) _lightEventsManager->OnNightActive.remove(nightHandler_);
    // A newer instance that has taken over the pointer in Awake keeps it.
    if (Instance == this) Instance = nullptr;
}

Weathers AmbienceManager::GetRandomWeatherProfile() {
    std::vector<const Weathers*> pool;
    // Each weather enters the pool frequency times: 3 and 1 give four entries and odds of 3 to 1,
    // while 0 or less leaves a weather out.
    for (const Weathers& w : availableWeatherProfiles)
        for (int i = 0; i < w.frequency; ++i) pool.push_back(&w);
    if (pool.empty()) {
        // Nothing to draw from: keep the weather as it is.
        engine::Log::warning("No weather with a frequency of 1 or more to choose from.");
        return activeWeather;
    }
    return *pool[size_t(engine::Random::Range(0, int(pool.size())))];
}

void AmbienceManager::ChangeWeather(const Weathers& weather) {
    activeWeather = weather;
    engine::WeatherSphere* sky = weatherSphere();
    if (sky && sky->weatherModule() && weather.weatherProfile)
        sky->weatherModule()->SetWeather(weather.weatherProfile.get());
}

void AmbienceManager::ChangeWeatherRandomly() {
    ChangeWeather(GetRandomWeatherProfile());
}

void AmbienceManager::SetTimeCurrentTime(int hour, int minutes) {
    engine::WeatherSphere* sky = weatherSphere();
    if (!sky) engine::Log::error("Weather Sphere is null");
    engine::Log::info("Custom Time Set Hour : " + std::to_string(hour) +
                      " Minutes : " + std::to_string(minutes));
    if (sky) sky->SetTime(hour, minutes);
    TimerUpdate();
    // Sent even when the flag did not change, as CalculateWeight raises its event only on a
    // change.
    if (OnDarknessChanged.handlerCount() > 0) OnDarknessChanged.raise(isNightActive());
}

void AmbienceManager::TimerUpdate() {
    engine::WeatherSphere* sky = weatherSphere();
    // Without a sky there is no clock to follow; the night flag stays as it is.
    if (!sky) return;
    if (!_lightEventsManager) return;
    int minutes = sky->minutes();
    if (minutes % 59 == 0) ChangeWeather(GetRandomWeatherProfile());

    // Stays 0 in each failing case below, so the 0.35 floor is what counts.
    float x = 0;
    if (!activeWeather.weatherProfile) {
        engine::Log::warning("Active Weather is null.");
    } else if (!sky->weatherModule()) {
        engine::Log::warning("Weather Sphere or Weather Module is null.");
    } else if (const auto* profiles = sky->weatherModule()->currentWeatherProfiles(); !profiles) {
        engine::Log::warning("Current Weather Profiles are null.");
    } else {
        auto it = std::find_if(profiles->begin(), profiles->end(), [&](const engine::WeatherWeight& w) {
            return w.profile && w.profile.get() == activeWeather.weatherProfile.get();
        });
        if (it == profiles->end())
            engine::Log::warning("Weather profile not found for the active weather profile.");
        else
            x = activeWeather.darknessWeight * it->weight;
    }
    // A darknessWeight of 0.9 blended in at 0.5 gives 0.45; at 0.2 it gives 0.18, and 0.35 is
    // passed.
    _lightEventsManager->CalculateWeight(float(sky->hours()), minutes, std::max(x, 0.35f));
}

bool AmbienceManager::isNightActive() const {
    return _lightEventsManager && _lightEventsManager->isNightActive;
}

void AmbienceManager::OnNightActive(bool isActive) {
    if (OnDarknessChanged.handlerCount() > 0) OnDarknessChanged.raise(isActive);
    engine::Log::info(isActive ? "Night Active" : "Day Active");
}
