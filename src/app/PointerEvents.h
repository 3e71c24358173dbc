#pragma once
// Feeds a window's pointer events into engine::Input. A frame sees at most one press or one release:
// a press and its release within one frame are split over two frames so the game sees the press, and
// taps that pile up while a frame stalls are played out one per frame instead of overwriting each other.
#include <deque>

#include "platform/math/Vector.h"

class PointerEvents {
  public:
    // At the start of each frame, before the window's events are polled.
    void beginFrame();
    void press(engine::Vector2 p);
    void move(engine::Vector2 p);
    void release(engine::Vector2 p);
    // Whether events wait for a later frame.
    bool pending() const { return !queue_.empty(); }

  private:
    enum class Kind { Press, Move, Release };
    struct Event {
        Kind kind;
        engine::Vector2 at;
    };
    void add(Kind kind, engine::Vector2 at);
    // Applies queued events in order until one would be this frame's second press or release.
    void drain();

    std::deque<Event> queue_;
    bool changedThisFrame_ = false;
};
