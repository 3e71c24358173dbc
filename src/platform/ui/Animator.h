#pragma once
// A small animation state machine per object. States play clips of keyframed tracks on the object (or
// on a descendant named by the track's path):
// "scale", "position" (anchored position under a RectTransform, local position otherwise), "rotation"
// (local Euler angles) and "alpha" (the CanvasGroup on the object, else its Graphic's colour). A
// keyframe value is a list of numbers: one for alpha or a uniform scale, two or three for vectors.
// Transitions go to a state when an integer parameter equals a value or a trigger is set ("from" empty:
// from any other state); a finished clip that is not looping goes on to its state's "next", if any.
// Clip events call a method by name on every component of the object that lists it.
//
//   {"type": "Animator", "defaultState": "hidden",
//    "states": [{"name": "hidden", "clip": {"tracks": [{"property": "scale", "keys": [{"time": 0, "value":
//    [0]}]}]}},
//               {"name": "show", "clip": {"tracks": [{"property": "scale", "keys": [
//                   {"time": 0, "value": [0], "ease": "BackOut"}, {"time": 0.25, "value": [1]}]}]}}],
//    "transitions": [{"to": "show", "trigger": "scale"}]}
//
// Entering the object's active state restarts the default state; parameters keep their values. Clips
// advance on scaled time unless unscaledTime is set (popups shown while the game is paused).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, BackOut };

struct AnimationKey {
    float time = 0;
    std::vector<float> value;
    Ease ease = Ease::Linear;  // of the segment that starts at this key
    void fields(FieldVisitor& v) {
        v.field("time", time);
        v.field("value", value);
        v.field("ease", ease);
    }
};

struct AnimationTrack {
    std::string path;      // a descendant by relative path ("Body/WingL"); empty: the animator's object
    std::string property;  // scale, position, rotation, alpha
    std::vector<AnimationKey> keys;
    void fields(FieldVisitor& v) {
        v.field("path", path);
        v.field("property", property);
        v.field("keys", keys);
    }
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    void fields(FieldVisitor& v) {
        v.field("time", time);
        v.field("function", function);
    }
};

struct AnimationClip {
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
    bool loop = false;
    void fields(FieldVisitor& v) {
        v.field("tracks", tracks);
        v.field("events", events);
        v.field("loop", loop);
    }
    float length() const;  // time of the last key or event
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
    std::string next;  // state to enter when a non-looping clip ends; empty: hold the last frame
    void fields(FieldVisitor& v) {
        v.field("name", name);
        v.field("clip", clip);
        v.field("speed", speed);
        v.field("next", next);
    }
};

struct AnimatorTransition {
    std::string from;  // empty: any state other than `to`
    std::string to;
    std::string trigger;  // set: the transition consumes this trigger
    std::string integer;  // set: the transition needs integer == equals
    int equals = 0;
    void fields(FieldVisitor& v) {
        v.field("from", from);
        v.field("to", to);
        v.field("trigger", trigger);
        v.field("integer", integer);
        v.field("equals", equals);
    }
};

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
  public:
    std::string defaultState;  // empty: the first state
    // Shared by the clones of one template.
    Shared<std::vector<AnimatorState>> states;
    Shared<std::vector<AnimatorTransition>> transitions;
    std::map<std::string, int> integers;  // integer parameters (set them through SetInteger)
    bool unscaledTime = false;
    void fields(FieldVisitor& v) override {
        v.field("defaultState", defaultState);
        v.field("states", states);
        v.field("transitions", transitions);
        v.field("integers", integers);
        v.field("unscaledTime", unscaledTime);
    }

    void OnEnable() override;
    void OnDisable() override;

    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Jumps to a state by name now; false when there is none.
    bool Play(const std::string& state);

    const std::string& currentState() const {
        return current_ < states.size() ? states[current_].name : empty_;
    }
    float stateTime() const { return stateTime_; }
    // True while the current clip is still running (a looping clip always runs).
    bool isPlaying() const;

    // Called by the animation pass once a frame.
    void advance(float deltaTime);
    // The animation pass: every enabled animator of the scene.
    static void advanceAll(const Scene& scene);

  private:
    // States, transitions and parameters by index, built from the tables on first use and again
    // whenever they are replaced; animators with the same tables share one.
    struct Plan {
        enum class Property : uint8_t { Other, Scale, Position, Rotation, Alpha };
        struct Link {
            size_t from, to;  // from npos: any state other than `to`
            size_t trigger;   // into triggerNames; npos: none
            size_t integer;   // into the parameter values; npos: none
            int equals;
        };
        // The tables it was built from.
        const void* states;
        const void* transitions;
        std::weak_ptr<const std::vector<AnimatorState>> statesAlive;
        std::weak_ptr<const std::vector<AnimatorTransition>> transitionsAlive;
        bool builtFrom(const Animator& a) const;
        std::vector<size_t> firstOf;                    // per state: the first state of its name
        std::vector<size_t> next;                       // per state; npos: hold the last frame
        std::vector<std::vector<Property>> properties;  // per state, per track
        std::vector<float> lengths;                     // per state
        std::vector<Link> links;
        std::vector<std::string> triggerNames;
        std::vector<std::string> integerNames;
        size_t integerIndex(const std::string& name) const;
    };
    static std::shared_ptr<const Plan> makePlan(const Animator& a);
    void plan();
    void enter(size_t state);
    void evaluate();
    bool checkTransitions();
    size_t indexOf(const std::string& name) const;
    size_t current_ = size_t(-1);
    float stateTime_ = 0;
    bool fresh_ = false;  // entered since the last advance: its time-0 events are still due
    std::vector<std::string> triggers_;
    std::vector<Ref<GameObject>> targets_;  // per track of the current state
    std::shared_ptr<const Plan> plan_;
    std::vector<int> values_;  // integer parameters by the plan's index, kept with `integers`
    static inline const std::string empty_;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::Ease, {engine::Ease::Linear, "Linear"}, {engine::Ease::EaseIn, "EaseIn"},
                  {engine::Ease::EaseOut, "EaseOut"}, {engine::Ease::EaseInOut, "EaseInOut"},
                  {engine::Ease::BackOut, "BackOut"})
