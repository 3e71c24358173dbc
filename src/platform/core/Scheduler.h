#pragma once
// What a scene runs on its clocks rather than every frame: timers by method name, step sequences,
// delayed calls and delayed destroys. Each scene owns one (`Scene::scheduler()`); components reach the
// one of their own object's scene. In a frame, after the per-frame steps, due timers run first, then
// the sequences, then the delayed calls (earliest due first).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class Scheduler {
  public:
    explicit Scheduler(Scene& scene) : scene_(scene) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Seconds since the scene began; game time follows the time scale.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    void advance(float scaledDelta, float unscaledDelta);

    // Timers on game time, keyed by component and method; starting one again replaces it. A period of
    // 0 runs once. A null method cancels all of the component's timers.
    void runTimer(Component* c, const std::string& method, float delay, float period);
    void cancelTimer(Component* c, const std::string* method);
    bool hasTimer(const Component* c, const std::string& method) const;

    // Runs the sequence up to its first wait before returning; refused (and done) when the owner's
    // object is switched off.
    SequenceHandle startSequence(Component* owner, Sequence::Handle h);
    // All of the owner's sequences, or only the one given.
    void stopSequences(Component* owner, const SequenceState* only = nullptr);

    // A callback after `seconds` of game time or unscaled time, dropped if its owner is gone by then.
    void delayedCall(float seconds, bool unscaled, std::function<void()> fn, const Object* owner = nullptr);
    void cancelDelayedCalls(const Object* owner);

    // Scene::Destroy once `delay` seconds of game time have passed, if the target is still there.
    void destroyAfter(GameObject* obj, float delay);
    void destroyAfter(Component* c, float delay);

    // Drops the timers, sequences and delayed calls of a component being destroyed.
    void forget(Component* c);

    // This frame's due timers, sequences and delayed calls, in that order.
    void run();
    // Ends every sequence at once, for unloading the scene while their owners still exist.
    void stopAll();

    int timerCount() const { return int(timers_.size()); }
    int sequenceCount() const { return int(sequences_.size()); }

  private:
    void runTimers();
    void runSequences();
    void runDelayed();
    template <class T>
    void destroyLater(T* target, float delay);

    struct Timer {
        Ref<Component> owner;
        std::string method;
        double next;
        float period;  // 0: once
    };
    struct Running {
        Ref<Component> owner;
        Component* ownerRaw;  // to stop the sequences of an owner already marked destroyed
        Sequence::Handle handle;
        std::shared_ptr<SequenceState> state;
        bool running = false;
    };
    struct Delayed {
        double due;
        bool unscaled;
        std::function<void()> fn;
        const Object* owner;
        std::shared_ptr<Liveness> ownerLive;
    };

    Scene& scene_;
    double time_ = 0, unscaledTime_ = 0;
    std::vector<Timer> timers_;
    std::vector<std::unique_ptr<Running>> sequences_;
    std::vector<Delayed> delayed_;
};

}  // namespace engine
