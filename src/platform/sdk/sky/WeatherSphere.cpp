/*
 * Keeps a sky clock running and weather weights blending, and turns the two into what the renderer
 * and the sun light show. SetWeather names a target, WeatherModule::Update moves the weights
 * towards it step by step, and blendedLook sums the profiles by weight. WeatherSphere::Update
 * advances timeOfDay and then calls applyLook, which mixes the key colours for that hour with the
 * blended look. DeviceClock stands apart and changes nothing in the sky.
 */
#include "platform/sdk/sky/WeatherSphere.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/SkyRenderer.h"

namespace engine {

// A profile still in the list keeps its weight, so going back to it in mid-blend continues from
// there. Null leaves the target unchanged.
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
    // A duration of zero or less gives a full step and avoids the division. With 8 seconds, a
    // frame of 0.016 s moves a weight by 0.002.
    float step = defaultTransitionSeconds > 0 ? Time::unscaledDeltaTime / defaultTransitionSeconds : 1.0f;
    for (auto& w : current_) {
        float goal = w.profile.get() == target_.get() ? 1.0f : 0.0f;
        w.weight = goal > w.weight ? std::min(goal, w.weight + step) : std::max(goal, w.weight - step);
    }
    std::erase_if(current_,
                  [&](const WeatherWeight& w) { return w.weight <= 0 && w.profile.get() != target_.get(); });
    // Keep the weights a blend that sums to 1.
    float sum = 0;
    for (auto& w : current_) sum += w.weight;
    // With three weathers the steps do not cancel: 0.5, 0.5 and 0 with a step of 0.1 become 0.4,
    // 0.4 and 0.1, then about 0.44, 0.44 and 0.11.
    if (sum > 0)
        for (auto& w : current_) w.weight /= sum;
}

WeatherModule::Look WeatherModule::blendedLook() const {
    Look l;
    if (current_.empty()) return l;
    // Tint and sun intensity default to 1, so the sum has to start from an all-zero look.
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
    clockSpeed = float(Config::getNumber("skyClockSpeed", clockSpeed, 0, kMaxClockSpeed));
}

void WeatherSphere::Update() {
    timeOfDay += double(Time::unscaledDeltaTime) * double(clockSpeed) / 3600.0;
    // fmod removes whole days but keeps the sign: -0.5 stays -0.5 until the next line makes it
    // 23.5.
    timeOfDay = std::fmod(timeOfDay, 24.0);
    if (timeOfDay < 0) timeOfDay += 24.0;
    applyLook();
}

namespace {
// Clear-sky colours through the day; the weather tints them.
struct SkyKey {
    float hour;
    Color top, horizon, sun;
    float daylight;  // 0 night .. 1 noon
};
// Rows ascend from hour 0 to 24, as the search in applyLook needs, and the last repeats the first
// so that midnight shows no jump.
const SkyKey kSkyKeys[] = {
    {0.0f, {0.02f, 0.04f, 0.12f}, {0.07f, 0.10f, 0.22f}, {0.6f, 0.7f, 1.0f}, 0.0f},
    {4.5f, {0.03f, 0.05f, 0.15f}, {0.10f, 0.12f, 0.25f}, {0.6f, 0.7f, 1.0f}, 0.0f},
    {6.0f, {0.30f, 0.42f, 0.70f}, {1.00f, 0.62f, 0.42f}, {1.0f, 0.65f, 0.45f}, 0.45f},
    {8.0f, {0.30f, 0.58f, 0.92f}, {0.82f, 0.90f, 0.98f}, {1.0f, 0.92f, 0.80f}, 0.9f},
    {12.0f, {0.26f, 0.56f, 0.95f}, {0.76f, 0.89f, 1.00f}, {1.0f, 0.97f, 0.90f}, 1.0f},
    {17.0f, {0.30f, 0.55f, 0.90f}, {0.85f, 0.88f, 0.95f}, {1.0f, 0.90f, 0.75f}, 0.9f},
    {19.5f, {0.32f, 0.35f, 0.62f}, {1.00f, 0.55f, 0.35f}, {1.0f, 0.55f, 0.35f}, 0.45f},
    {21.0f, {0.05f, 0.07f, 0.18f}, {0.16f, 0.14f, 0.30f}, {0.6f, 0.7f, 1.0f}, 0.0f},
    {24.0f, {0.02f, 0.04f, 0.12f}, {0.07f, 0.10f, 0.22f}, {0.6f, 0.7f, 1.0f}, 0.0f},
};
}  // namespace

void WeatherSphere::applyLook() {
    auto* sky = GetComponent<SkyRenderer>();
    float t = float(timeOfDay);
    // The search stops at the last pair of rows, so i + 1 stays in range even if the cast to float
    // rounds up to 24. At 7:00 the pair is 6 and 8, f is 0.5 and daylight 0.675.
    size_t i = 0;
    while (i + 2 < std::size(kSkyKeys) && kSkyKeys[i + 1].hour <= t) ++i;
    const SkyKey& a = kSkyKeys[i];
    const SkyKey& b = kSkyKeys[i + 1];
    float f = Mathf::InverseLerp(a.hour, b.hour, t);
    Color top = Color::Lerp(a.top, b.top, f);
    Color horizon = Color::Lerp(a.horizon, b.horizon, f);
    Color sun = Color::Lerp(a.sun, b.sun, f);
    float daylight = Mathf::Lerp(a.daylight, b.daylight, f);

    WeatherModule::Look look;
    if (auto* module = weatherModule()) look = module->blendedLook();
    auto tint = [&](Color c) {
        return Color{c.r * look.skyTint.r, c.g * look.skyTint.g, c.b * look.skyTint.b, 1};
    };

    // The sun crosses from east (6:00) to west (18:00); the moon takes the other half of the day.
    float sunAngle = (t - 6.0f) / 12.0f * Mathf::PI;
    Vector3 sunDir{std::cos(sunAngle) * 0.6f, std::sin(sunAngle), -0.5f};
    Vector3 moonDir{-sunDir.x, -sunDir.y, -0.5f};
    // The sun still counts as up slightly below the horizon, so the change comes about 11 minutes
    // before 6:00 and after 18:00.
    bool sunUp = sunDir.y > -0.05f;

    if (sky) {
        sky->topColor = tint(top);
        sky->horizonColor = tint(horizon);
        sky->sunDirection = sunDir.normalized();
        sky->moonDirection = moonDir.normalized();
        sky->sunColor = Color{sun.r, sun.g, sun.b, sunUp ? Mathf::Clamp01(1 - look.cloudCover) : 0};
        sky->moonColor = Color{0.9f, 0.92f, 1, sunUp ? 0 : Mathf::Clamp01(1 - look.cloudCover)};
        sky->cloudCover = look.cloudCover;
        float gray = 0.55f + 0.45f * daylight;
        sky->cloudColor = Color{gray, gray, gray * 1.02f, 1};
        sky->rain = look.rain;
        sky->snow = look.snow;
        sky->fog = look.fog;
        sky->fogColor = Color::Lerp(horizon, Color{0.75f, 0.78f, 0.82f}, 0.6f);
        sky->ambientIntensity = 0.5f + 0.5f * daylight;
    }
    if (sunLight) {
        Vector3 toLight = sunUp ? sunDir : moonDir;
        sunLight->transform().setRotation(Quaternion::LookRotation(-toLight.normalized()));
        // At 6:00 daylight is 0.45, so the default 1.1 is scaled by 0.6 to 0.66; from daylight
        // 0.85 up it is full.
        float day = sunIntensity * Mathf::Clamp01(daylight + 0.15f) * look.sunIntensity;
        sunLight->intensity = sunUp ? day : moonIntensity * look.sunIntensity;
        sunLight->color = sunUp ? sun : Color{0.6f, 0.7f, 1.0f, 1};
    }
}

WeatherSphere* WeatherSphere::Find() {
    return Scene::hasCurrent() ? FindObjectOfType<WeatherSphere>() : nullptr;
}

int WeatherSphere::hours() const {
    return std::clamp(int(std::floor(timeOfDay)), 0, 23);
}

int WeatherSphere::minutes() const {
    double m = (timeOfDay - std::floor(timeOfDay)) * 60.0;
    // A minute stored by SetTime as a fraction can come back slightly low; the nudge corrects
    // that, and the clamp keeps the result below 60.
    return std::clamp(int(std::floor(m + 1e-6)), 0, 59);
}

// Out-of-range input is clamped, so 25:70 becomes 23:59. The sky shows the new time after the next
// Update.
void WeatherSphere::SetTime(int hour, int minute) {
    timeOfDay = double(std::clamp(hour, 0, 23)) + double(std::clamp(minute, 0, 59)) / 60.0;
}

std::optional<DeviceClock> DeviceClock::Parse(const std::string& text) {
    int h = -1, m = -1;
    char tail = 0;
    // The %c catches trailing text: 12:30x yields three fields and is refused, as is 12 with one.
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
