#include "platform/sdk/sky/WeatherSphere.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

ENGINE_REGISTER(WeatherProfile)
ENGINE_REGISTER(WeatherModule)
ENGINE_REGISTER(WeatherSphere)

void WeatherModule::SetWeather(WeatherProfile* profile) {
    if (!profile) return;
    target_ = profile;
    hasProfiles_ = true;
    for (auto& w : current_)
        if (w.profile.get() == profile) return;
    // The first weather of a fresh sky shows at once; later ones blend in.
    current_.push_back(WeatherWeight{Ref<WeatherProfile>(profile), current_.empty() ? 1.0f : 0.0f});
}

void WeatherModule::Update() {
    std::erase_if(current_, [](const WeatherWeight& w) { return !w.profile; });
    if (!target_ || current_.empty()) return;
    float step = defaultTransitionSeconds > 0 ? Time::unscaledDeltaTime / defaultTransitionSeconds : 1.0f;
    for (auto& w : current_) {
        float goal = w.profile.get() == target_.get() ? 1.0f : 0.0f;
        w.weight = goal > w.weight ? std::min(goal, w.weight + step) : std::max(goal, w.weight - step);
    }
    std::erase_if(current_, [&](const WeatherWeight& w) { return w.weight <= 0 && w.profile.get() != target_.get(); });
    // Keep the weights a blend that sums to 1.
    float sum = 0;
    for (auto& w : current_) sum += w.weight;
    if (sum > 0)
        for (auto& w : current_) w.weight /= sum;
}

WeatherModule::Look WeatherModule::blendedLook() const {
    Look l;
    if (current_.empty()) return l;
    l = Look{{0, 0, 0, 0}, 0, 0, 0, 0, 0, 0};
    for (auto& w : current_) {
        if (!w.profile) continue;
        const WeatherProfile& p = *w.profile;
        l.skyTint = l.skyTint + p.skyTint * w.weight;
        l.cloudCover += p.cloudCover * w.weight;
        l.rain += p.rain * w.weight;
        l.snow += p.snow * w.weight;
        l.fog += p.fog * w.weight;
        l.lightning += p.lightning * w.weight;
        l.sunIntensity += p.sunIntensity * w.weight;
    }
    return l;
}

void WeatherSphere::Awake() {
    if (Config::has("skyClockSpeed")) clockSpeed = float(Config::getNumber("skyClockSpeed", clockSpeed));
}

void WeatherSphere::Update() {
    timeOfDay += Time::unscaledDeltaTime * clockSpeed / 3600.0f;
    timeOfDay = std::fmod(timeOfDay, 24.0f);
    if (timeOfDay < 0) timeOfDay += 24.0f;
}

WeatherSphere* WeatherSphere::Find() { return Scene::hasCurrent() ? FindObjectOfType<WeatherSphere>() : nullptr; }

int WeatherSphere::hours() const { return std::clamp(int(std::floor(timeOfDay)), 0, 23); }

int WeatherSphere::minutes() const {
    float m = (timeOfDay - std::floor(timeOfDay)) * 60.0f;
    return std::clamp(int(std::floor(m + 1e-3f)), 0, 59);
}

void WeatherSphere::SetTime(int hour, int minute) {
    timeOfDay = float(std::clamp(hour, 0, 23)) + float(std::clamp(minute, 0, 59)) / 60.0f;
}

std::optional<DeviceClock> DeviceClock::Parse(const std::string& text) {
    int h = -1, m = -1;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d:%d%c", &h, &m, &tail) != 2) return std::nullopt;
    if (h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return DeviceClock{h, m};
}

DeviceClock DeviceClock::Now() {
    std::string set = Config::getString("deviceTime");
    if (!set.empty()) {
        if (auto c = Parse(set)) return *c;
        Log::warning("The setting deviceTime must be HH:MM; using the system clock.");
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DeviceClock{local.tm_hour, local.tm_min};
}

}  // namespace engine
