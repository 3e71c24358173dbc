/*
 * Runs keyframed clips as a state machine on each animated object. Enabled animators sit in one
 * registry; advanceAll() steps those of a scene, and each step checks transitions, moves time on,
 * fires due clip events and writes the sampled pose to the targets. State, transition and integer
 * names are resolved beforehand into a Plan of indices, so plan() has to run before enter() or
 * evaluate(). The registry and the plan cache are unlocked statics, so enabling, disabling and
 * advancing must stay on one thread.
 */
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
constexpr size_t npos = size_t(-1);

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
        // Overshoots before settling: at t = 0.5, u is -0.5 and the result is 1 - 0.338 + 0.425 =
        // 1.088; at t = 1 it is exactly 1.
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
    // Finds the last key at or before t, which relies on the keys being sorted by time. Of several
    // keys with the same time, the last one wins.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
    const AnimationKey& a = keys[i];
    int n = int(std::min<size_t>(3, a.value.size()));
    if (n == 0) return 0;
    float f = 0;
    const AnimationKey* b = nullptr;
    // Before the first key or after the last, b stays null and the value of key a is held. With
    // linear keys 0 at time 0 and 1 at time 0.25, t = 0.1 gives f = 0.4.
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

std::shared_ptr<const Animator::Plan> Animator::makePlan(const Animator& a) {
    // Plans by the tables they were built from, kept while those tables live (a template's tables
    // outlive its clones).
    static std::vector<std::shared_ptr<const Plan>> made;
    for (auto& p : made)
        if (p->builtFrom(a)) return p;
    // Plans of dead tables are dropped only when a new plan is needed. The cache watches tables
    // through weak pointers, so it never keeps one alive.
    std::erase_if(made, [](const std::shared_ptr<const Plan>& p) {
        return (p->states && p->statesAlive.expired()) || (p->transitions && p->transitionsAlive.expired());
    });

    auto plan = std::make_shared<Plan>();
    Plan& p = *plan;
    p.states = a.states.get();
    p.transitions = a.transitions.get();
    p.statesAlive = a.states.watch();
    p.transitionsAlive = a.transitions.watch();
    for (const AnimatorState& st : *a.states) {
        p.firstOf.push_back(a.indexOf(st.name));
        p.next.push_back(st.next.empty() ? npos : a.indexOf(st.next));
        p.lengths.push_back(st.clip.length());
        auto& props = p.properties.emplace_back();
        for (const AnimationTrack& t : st.clip.tracks)
            props.push_back(t.property == "scale"      ? Plan::Property::Scale
                            : t.property == "position" ? Plan::Property::Position
                            : t.property == "rotation" ? Plan::Property::Rotation
                            : t.property == "alpha"    ? Plan::Property::Alpha
                                                       : Plan::Property::Other);
    }
    for (const AnimatorTransition& t : *a.transitions) {
        size_t to = a.indexOf(t.to);
        // Links to unknown states are dropped, so enter() can use a link's target index unchecked.
        if (to >= a.states.size()) continue;
        // A transition needs a condition, and a "from" that names no state never matches.
        if (t.trigger.empty() && t.integer.empty()) continue;
        size_t from = t.from.empty() ? npos : a.indexOf(t.from);
        if (!t.from.empty() && from == npos) continue;
        Plan::Link link{from, to, npos, npos, t.equals};
        if (!t.trigger.empty()) {
            auto& names = p.triggerNames;
            auto it = std::find(names.begin(), names.end(), t.trigger);
            link.trigger = size_t(it - names.begin());
            if (it == names.end()) names.push_back(t.trigger);
        }
        if (!t.integer.empty()) {
            link.integer = p.integerIndex(t.integer);
            if (link.integer == npos) {
                link.integer = p.integerNames.size();
                p.integerNames.push_back(t.integer);
            }
        }
        p.links.push_back(link);
    }
    made.push_back(plan);
    return plan;
}

size_t Animator::Plan::integerIndex(const std::string& name) const {
    auto it = std::find(integerNames.begin(), integerNames.end(), name);
    return it == integerNames.end() ? npos : size_t(it - integerNames.begin());
}

bool Animator::Plan::builtFrom(const Animator& a) const {
    // An address names the same table only while the table seen there is alive.
    return states == a.states.get() && transitions == a.transitions.get() &&
           (!states || !statesAlive.expired()) && (!transitions || !transitionsAlive.expired());
}

void Animator::plan() {
    if (plan_ && plan_->builtFrom(*this)) return;
    plan_ = makePlan(*this);
    // The plan is shared, but the parameter values belong to this animator. They are copied in the
    // plan's index order, and a name missing from integers counts as 0.
    values_.clear();
    for (const std::string& name : plan_->integerNames) {
        auto it = integers.find(name);
        values_.push_back(it == integers.end() ? 0 : it->second);
    }
}

void Animator::OnEnable() {
    registry().emplace_back(this);
    // enter() evaluates at once and reads the plan, so the plan comes first. If defaultState names
    // no state, advance() enters state 0 when no valid state is current.
    plan();
    size_t start = defaultState.empty() ? 0 : indexOf(defaultState);
    if (start < states.size()) enter(start);
}

void Animator::OnDisable() {
    std::erase_if(registry(), [this](const Ref<Animator>& a) { return !a || a.get() == this; });
}

void Animator::advanceAll(const Scene& scene) {
    std::erase_if(registry(), [](const Ref<Animator>& a) { return !a; });
    static std::vector<Ref<Animator>> list;  // a clip event may switch animators on or off
    // Looping over a copy keeps the iteration valid while the registry changes. An animator
    // switched off during the pass fails the test below; one newly switched on waits for the next
    // pass.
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
    return npos;
}

void Animator::SetInteger(const std::string& name, int value) {
    // The map is written first so that a rebuild in plan() copies the new value; if the plan is
    // kept, only the one slot needs updating.
    integers[name] = value;
    plan();
    if (size_t i = plan_->integerIndex(name); i != npos) values_[i] = value;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = integers.find(name);
    return it == integers.end() ? 0 : it->second;
}

// A trigger is pending at most once and does not expire: two calls before a transition takes it
// cause one transition.
void Animator::SetTrigger(const std::string& name) {
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    std::erase(triggers_, name);
}

bool Animator::Play(const std::string& state) {
    plan();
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

// Needs a valid index and a current plan. Track targets are looked up once here, so an object
// added later under a track's path is not animated until the state is entered again. The pose at
// time 0 is written immediately.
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
    // Same-named states answer to the first of them, as lookups by name do.
    size_t here = current_ < plan_->firstOf.size() ? plan_->firstOf[current_] : npos;
    for (const Plan::Link& t : plan_->links) {
        if (t.from != npos && t.from != here) continue;
        bool hasTrigger = t.trigger != npos;
        // Without a trigger, an any-state transition would restart its own state every frame.
        if (t.from == npos && !hasTrigger && t.to == current_) continue;
        // The integer is tested before the trigger, so a trigger is used up only by a transition
        // that is really taken.
        if (t.integer != npos && values_[t.integer] != t.equals) continue;
        if (hasTrigger) {
            if (triggers_.empty()) continue;
            auto it = std::find(triggers_.begin(), triggers_.end(), plan_->triggerNames[t.trigger]);
            if (it == triggers_.end()) continue;
            triggers_.erase(it);
        }
        enter(t.to);
        return true;
    }
    return false;
}

void Animator::advance(float dt) {
    if (states.empty()) return;
    plan();
    if (current_ >= states.size()) enter(0);
    // Transitions come before the time step, so a state entered here also gets this frame's dt.
    // The state and its length must be read afterwards.
    checkTransitions();
    const AnimatorState& s = states[current_];
    float len = plan_->lengths[current_];
    // Starting from -1 lets an event at time 0 pass the test e.time > before. Later steps exclude
    // their start and include their end, so an event exactly on a frame's time does not fire
    // twice.
    float before = fresh_ ? -1.0f : stateTime_;
    fresh_ = false;
    stateTime_ += dt * s.speed;
    // Clip events between the last frame and this one (time-0 events fire on the first frame of a state).
    if (!s.clip.events.empty()) {
        Ref<Animator> self(this);
        for (const AnimationEvent& e : s.clip.events) {
            bool due;
            if (s.clip.loop && len > 0) {
                // With length 1, a step from 0.9 to 1.1 gives a = 0.9 and b = 0.1. Since b < a the
                // clip has wrapped, and events at 0.95 and 0.05 are both due.
                float a = before < 0 ? -1.0f : std::fmod(before, len), b = std::fmod(stateTime_, len);
                due = b >= a ? (e.time > a && e.time <= b) : (e.time > a || e.time <= b);
            } else {
                due = e.time > before && e.time <= stateTime_;
            }
            if (!due) continue;
            for (auto& c : gameObject().components())
                if (c.get() != this && c->hasMethod(e.function)) c->callMethod(e.function);
            // The called method may destroy this animator, change its state or replace its tables.
            // The self test must come first, since no member may be read after destruction; the
            // old state's remaining events are then skipped.
            if (!self || current_ >= states.size() || &states[current_] != &s) return;
        }
        // An event may have replaced the tables.
        plan();
    }
    if (!s.clip.loop && stateTime_ >= len) {
        // Time past the end is not carried over: a clip of 0.25 seconds that has reached 0.27
        // starts the next state at 0.
        size_t next = plan_->next[current_];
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
    float len = plan_->lengths[current_];
    // A looping clip of length 1 at state time 2.3 is sampled at 0.3; other clips stop at their
    // end. The len > 0 test avoids fmod by zero, which gives NaN.
    float t = s.clip.loop && len > 0 ? std::fmod(stateTime_, len) : std::min(stateTime_, len);
    using Property = Plan::Property;
    for (size_t i = 0; i < s.clip.tracks.size() && i < targets_.size(); ++i) {
        const AnimationTrack& track = s.clip.tracks[i];
        GameObject* target = targets_[i].get();
        if (!target) continue;
        Transform& tr = target->transform();
        float v[3] = {0, 0, 0};
        int n = sample(track, t, v);
        if (n == 0) continue;
        Property property = plan_->properties[current_][i];
        if (property == Property::Scale) {
            tr.setLocalScale(n == 1 ? Vector3{v[0], v[0], v[0]}
                                    : Vector3{v[0], v[1], n == 3 ? v[2] : tr.localScale().z});
        } else if (property == Property::Position) {
            if (auto* rt = tr.as<RectTransform>()) {
                rt->setAnchoredPosition({v[0], n > 1 ? v[1] : rt->anchoredPosition().y});
            } else {
                Vector3 p = tr.localPosition();
                tr.setLocalPosition({v[0], n > 1 ? v[1] : p.y, n > 2 ? v[2] : p.z});
            }
        } else if (property == Property::Rotation) {
            // One number turns about z. Unlike scale and position, axes that the key leaves out
            // are set to 0, not kept.
            tr.setLocalEulerAngles(n == 1 ? Vector3{0, 0, v[0]} : Vector3{v[0], v[1], n > 2 ? v[2] : 0});
        } else if (property == Property::Alpha) {
            if (auto* g = target->GetComponent<CanvasGroup>())
                g->alpha = v[0];
            else if (auto* gr = target->GetComponent<Graphic>())
                gr->color.a = v[0];
        }
    }
}

}  // namespace engine
