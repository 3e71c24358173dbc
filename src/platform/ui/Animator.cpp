#include "platform/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<Ref<Animator>>& registry() {
    static std::vector<Ref<Animator>> list;
    return list;
}

float ease(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::EaseIn:
            return t * t;
        case Ease::EaseOut:
            return 1 - (1 - t) * (1 - t);
        case Ease::EaseInOut:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::BackOut: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// The track's value at time t, as up to three numbers.
int sample(const AnimationTrack& track, float t, float (&out)[3]) {
    const auto& keys = track.keys;
    if (keys.empty()) return 0;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    const AnimationKey& a = keys[i];
    int n = int(std::min<size_t>(3, a.value.size()));
    if (n == 0) return 0;
    float f = 0;
    const AnimationKey* b = nullptr;
    if (i + 1 < keys.size() && t > a.time) {
        b = &keys[i + 1];
        float span = b->time - a.time;
        f = span > 0 ? ease(a.ease, std::clamp((t - a.time) / span, 0.0f, 1.0f)) : 1;
    }
    for (int k = 0; k < n; ++k) {
        float va = a.value[size_t(k)];
        float vb = b && size_t(k) < b->value.size() ? b->value[size_t(k)] : va;
        out[k] = va + (vb - va) * f;
    }
    return n;
}
}  // namespace

float AnimationClip::length() const {
    float len = 0;
    for (auto& t : tracks)
        for (auto& k : t.keys) len = std::max(len, k.time);
    for (auto& e : events) len = std::max(len, e.time);
    return len;
}

void Animator::OnEnable() {
    registry().emplace_back(this);
    size_t start = defaultState.empty() ? 0 : indexOf(defaultState);
    if (start < states.size()) enter(start);
}

void Animator::OnDisable() {
    std::erase_if(registry(), [this](const Ref<Animator>& a) { return !a || a.get() == this; });
}

void Animator::advanceAll(const Scene& scene) {
    std::erase_if(registry(), [](const Ref<Animator>& a) { return !a; });
    static std::vector<Ref<Animator>> list;  // a clip event may switch animators on or off
    list = registry();
    for (auto& ref : list) {
        if (!ref || ref->gameObject().scene() != &scene || !ref->isActiveAndEnabled()) continue;
        Animator& a = *ref;
        Scene::guarded(a, "Animator",
                       [&] { a.advance(a.unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); });
    }
}

size_t Animator::indexOf(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return i;
    return size_t(-1);
}

void Animator::SetInteger(const std::string& name, int value) {
    integers[name] = value;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = integers.find(name);
    return it == integers.end() ? 0 : it->second;
}

void Animator::SetTrigger(const std::string& name) {
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    std::erase(triggers_, name);
}

bool Animator::Play(const std::string& state) {
    size_t i = indexOf(state);
    if (i >= states.size()) return false;
    enter(i);
    return true;
}

bool Animator::isPlaying() const {
    if (current_ >= states.size()) return false;
    const AnimatorState& s = states[current_];
    return s.clip.loop || stateTime_ < s.clip.length();
}

void Animator::enter(size_t state) {
    current_ = state;
    stateTime_ = 0;
    fresh_ = true;
    targets_.clear();
    for (const AnimationTrack& t : states[state].clip.tracks)
        targets_.emplace_back(t.path.empty() ? &gameObject() : gameObject().find(t.path));
    evaluate();
}

bool Animator::checkTransitions() {
    for (const AnimatorTransition& t : transitions) {
        size_t to = indexOf(t.to);
        if (to >= states.size()) continue;
        if (!t.from.empty() && t.from != currentState()) continue;
        bool hasTrigger = !t.trigger.empty();
        // Without a trigger, an any-state transition would restart its own state every frame.
        if (t.from.empty() && !hasTrigger && to == current_) continue;
        if (!t.integer.empty() && GetInteger(t.integer) != t.equals) continue;
        if (hasTrigger) {
            auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
            if (it == triggers_.end()) continue;
            triggers_.erase(it);
        } else if (t.integer.empty()) {
            continue;  // a transition needs a condition
        }
        enter(to);
        return true;
    }
    return false;
}

void Animator::advance(float dt) {
    if (states.empty()) return;
    if (current_ >= states.size()) enter(0);
    checkTransitions();
    const AnimatorState& s = states[current_];
    float len = s.clip.length();
    float before = fresh_ ? -1.0f : stateTime_;
    fresh_ = false;
    stateTime_ += dt * s.speed;
    // Clip events between the last frame and this one (time-0 events fire on the first frame of a state).
    Ref<Animator> self(this);
    for (const AnimationEvent& e : s.clip.events) {
        bool due;
        if (s.clip.loop && len > 0) {
            float a = before < 0 ? -1.0f : std::fmod(before, len), b = std::fmod(stateTime_, len);
            due = b >= a ? (e.time > a && e.time <= b) : (e.time > a || e.time <= b);
        } else {
            due = e.time > before && e.time <= stateTime_;
        }
        if (!due) continue;
        for (auto& c : gameObject().components())
            if (c.get() != this && c->hasMethod(e.function)) c->callMethod(e.function);
        if (!self || current_ >= states.size() || &states[current_] != &s) return;
    }
    if (!s.clip.loop && stateTime_ >= len && !s.next.empty()) {
        size_t next = indexOf(s.next);
        if (next < states.size()) {
            enter(next);
            return;
        }
    }
    evaluate();
}

void Animator::evaluate() {
    if (current_ >= states.size()) return;
    const AnimatorState& s = states[current_];
    float len = s.clip.length();
    float t = s.clip.loop && len > 0 ? std::fmod(stateTime_, len) : std::min(stateTime_, len);
    for (size_t i = 0; i < s.clip.tracks.size() && i < targets_.size(); ++i) {
        const AnimationTrack& track = s.clip.tracks[i];
        GameObject* target = targets_[i].get();
        if (!target) continue;
        Transform& tr = target->transform();
        float v[3] = {0, 0, 0};
        int n = sample(track, t, v);
        if (n == 0) continue;
        if (track.property == "scale") {
            tr.setLocalScale(n == 1 ? Vector3{v[0], v[0], v[0]}
                                    : Vector3{v[0], v[1], n == 3 ? v[2] : tr.localScale().z});
        } else if (track.property == "position") {
            if (auto* rt = dynamic_cast<RectTransform*>(&tr)) {
                rt->setAnchoredPosition({v[0], n > 1 ? v[1] : rt->anchoredPosition().y});
            } else {
                Vector3 p = tr.localPosition();
                tr.setLocalPosition({v[0], n > 1 ? v[1] : p.y, n > 2 ? v[2] : p.z});
            }
        } else if (track.property == "rotation") {
            tr.setLocalEulerAngles(n == 1 ? Vector3{0, 0, v[0]} : Vector3{v[0], v[1], n > 2 ? v[2] : 0});
        } else if (track.property == "alpha") {
            if (auto* g = target->GetComponent<CanvasGroup>())
                g->alpha = v[0];
            else if (auto* gr = target->GetComponent<Graphic>())
                gr->color.a = v[0];
        }
    }
}

}  // namespace engine
