#pragma once
// Tweens for the current scene: a call after some seconds of unscaled time (it runs while the game is
// paused with a time scale of 0), and an endless back-and-forth scale of a transform. Each returns a
// handle that can kill it; a scale tween also ends when its transform is destroyed.
#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/math/Vector.h"

namespace engine {

class Transform;
class Scene;

class TweenHandle {
  public:
    TweenHandle() = default;
    void Kill();
    // False once killed, finished (a delayed call that ran) or never started.
    bool IsActive() const;
    struct State {
        bool killed = false;
        bool done = false;
    };
    explicit TweenHandle(std::shared_ptr<State> s) : state_(std::move(s)) {}

  private:
    std::shared_ptr<State> state_;
};

struct Tween {
    static TweenHandle DelayedCall(float seconds, std::function<void()> fn);
    // Scales from the transform's current local scale to `to` over `duration` seconds, back, and so on
    // (eased in and out), on scaled time unless ignoreTimeScale.
    static TweenHandle ScaleYoyo(Transform& target, Vector3 to, float duration, bool ignoreTimeScale = false);
    // Kills every tween on the transform; the scale is left where it is.
    static void Kill(Transform& target);
    static int activeScaleTweens();
    // The tween pass of a scene, once a frame.
    static void advance(const Scene& scene);
};

}  // namespace engine
