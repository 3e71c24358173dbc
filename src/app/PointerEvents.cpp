/*
 * Queues pointer events in arrival order and replays them into the engine's input, stopping before
 * a frame's second press or release. New events join the same queue, so none overtakes one that is
 * waiting; beginFrame lifts the limit and continues with what was left.
 */
#include "app/PointerEvents.h"

#include "platform/core/Input.h"

using engine::Input;

void PointerEvents::beginFrame() {
    Input::beginFrame();
    changedThisFrame_ = false;
    drain();
}

void PointerEvents::press(engine::Vector2 p) {
    add(Kind::Press, p);
}
void PointerEvents::move(engine::Vector2 p) {
    add(Kind::Move, p);
}
void PointerEvents::release(engine::Vector2 p) {
    add(Kind::Release, p);
}

void PointerEvents::add(Kind kind, engine::Vector2 at) {
    queue_.push_back({kind, at});
    drain();
}

void PointerEvents::drain() {
    while (!queue_.empty()) {
        const Event e = queue_.front();
        // Returning before the pop keeps this event first in line. Moves queued behind it wait
        // too, so positions stay in order.
        if (e.kind != Kind::Move && changedThisFrame_) return;
        queue_.pop_front();
        switch (e.kind) {
            case Kind::Press:
                Input::press(e.at);
                changedThisFrame_ = true;
                break;
            case Kind::Move:
                if (Input::held) Input::pointerPosition = e.at;
                break;
            case Kind::Release:
                // A release without its press (the press fell outside the game's area) changes nothing.
                if (Input::held) {
                    Input::release(e.at);
                    changedThisFrame_ = true;
                }
                break;
        }
    }
}
