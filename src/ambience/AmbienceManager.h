#pragma once
#include <memory>
#include <vector>

#include "ambience/LightEventsManager.h"
#include "ambience/Weathers.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

// Drives the sky: picks the weather by weight, sets the sky clock from the device clock at start-up,
// and once a second turns the clock and the weather into the night flag.
class AmbienceManager : public engine::Component {
    ENGINE_COMPONENT(AmbienceManager)
  public:
    using DarknessChanged = engine::Event<bool>;

    static inline AmbienceManager* Instance = nullptr;
    static inline DarknessChanged OnDarknessChanged;
    Weathers activeWeather;  // none until the first draw: no profile
    std::unique_ptr<LightEventsManager> _lightEventsManager;
    std::vector<Weathers> availableWeatherProfiles;

    void fields(engine::FieldVisitor& v) override {
        v.field("availableWeatherProfiles", availableWeatherProfiles);
        v.method("TimerUpdate", [this] { TimerUpdate(); });
        v.method("ChangeWeatherRandomly", [this] { ChangeWeatherRandomly(); });
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    Weathers GetRandomWeatherProfile();
    void ChangeWeather(const Weathers& weather);
    void ChangeWeatherRandomly();
    void SetTimeCurrentTime(int hour, int minutes);
    void TimerUpdate();
    bool isNightActive() const;
    void OnNightActive(bool isActive);
    engine::WeatherSphere* weatherSphere() const { return engine::WeatherSphere::Find(); }

  private:
    engine::EventHandle nightHandler_ = 0;
};
