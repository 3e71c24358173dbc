/*
 * Runs endless scale tweens from one process-wide list and passes delayed calls to the current
 * scene's scheduler. A handle shares a small state object with its tween, so killing only sets a
 * flag. The list entry itself goes at the next prune.
 */
#include "platform/ui/Tween.h"

#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
struct ScaleTween {
    Ref<Transform> target;
    Vector3 from, to;
    float duration;
    bool ignoreTimeScale;
    float elapsed = 0;
    std::shared_ptr<TweenHandle::State> state;
};

std::vector<ScaleTween>& scaleTweens() {
    static std::vector<ScaleTween> list;
    return list;
}

// Afterwards each remaining target is alive, which advance relies on when it dereferences them.
void prune() {
    std::erase_if(scaleTweens(), [](const ScaleTween& t) { return !t.target || t.state->killed; });
}
}  // namespace

void TweenHandle::Kill() {
    if (state_) state_->killed = true;
}

bool TweenHandle::IsActive() const {
    return state_ && !state_->killed && !state_->done;
}

TweenHandle Tween::DelayedCall(float seconds, std::function<void()> fn) {
    auto state = std::make_shared<TweenHandle::State>();
    Scene::current().scheduler().delayedCall(seconds, true, [state, fn = std::move(fn)] {
        if (state->killed) return;
        // Set before the callback, so the handle already reads inactive inside it.
        state->done = true;
        if (fn) fn();
    });
    return TweenHandle(state);
}

TweenHandle Tween::ScaleYoyo(Transform& target, Vector3 to, float duration, bool ignoreTimeScale) {
    auto state = std::make_shared<TweenHandle::State>();
    // The floor on the duration keeps the divisor in advance above zero.
    scaleTweens().push_back(ScaleTween{Ref<Transform>(&target), target.localScale(), to,
                                       std::max(duration, 1e-4f), ignoreTimeScale, 0, state});
    return TweenHandle(state);
}

void Tween::Kill(Transform& target) {
    for (auto& t : scaleTweens())
        if (t.target.get() == &target) t.state->killed = true;
    prune();
}

int Tween::activeScaleTweens() {
    prune();
    return int(scaleTweens().size());
}

void Tween::advance(const Scene& scene) {
    prune();
    for (auto& t : scaleTweens()) {
        Transform& tr = *t.target;
        // Tweens of another scene stay listed but gain no elapsed time.
        if (tr.gameObject().scene() != &scene) continue;
        t.elapsed += t.ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime;
        // Out and back once per two durations, eased in and out at both ends.
        float phase = std::fmod(t.elapsed, 2 * t.duration) / t.duration;
        // With duration 2 and elapsed 3, phase is 1.5 and f is 0.5, halfway back.
        float f = phase <= 1 ? phase : 2 - phase;
        f = 0.5f - 0.5f * std::cos(f * 3.14159265f);
        tr.setLocalScale(t.from + (t.to - t.from) * f);
    }
}

}  // namespace engine
