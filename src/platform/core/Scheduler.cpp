/*
 * Keeps two clocks and three lists of waiting work: timers, suspended sequences and delayed calls.
 * `advance` only moves the clocks; `run` then carries out what has come due. The work it calls may
 * start or cancel more of the same, so each list is run from a snapshot or from entries already
 * moved out. Owners are tracked by `Ref` or liveness, so work whose owner has gone is dropped.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {

Scheduler::~Scheduler() {
    stopAll();
}

void Scheduler::advance(float scaledDelta, float unscaledDelta) {
    unscaledTime_ += unscaledDelta;
    time_ += scaledDelta;
}

void Scheduler::run() {
    runTimers();
    runSequences();
    runDelayed();
}

// Pending delayed destroys are stored without an owner and survive this; their own `Ref` turns
// them into no-ops.
void Scheduler::forget(Component* c) {
    stopSequences(c);
    cancelTimer(c, nullptr);
    cancelDelayedCalls(c);
}

// ---- timers ----

void Scheduler::runTimer(Component* c, const std::string& method, float delay, float period) {
    // At time 10, a delay of 2 and a period of 0.5 give calls at 12, 12.5 and so on. Negative
    // values count as 0.
    cancelTimer(c, &method);
    timers_.push_back(
        Timer{Ref<Component>(c), method, time_ + double(std::max(0.0f, delay)), std::max(0.0f, period)});
}

void Scheduler::cancelTimer(Component* c, const std::string* method) {
    std::erase_if(timers_, [&](const Timer& t) {
        // Timers whose `Ref` has gone empty are swept too, whoever owned them, so a component
        // already marked destroyed still loses its own.
        return (!t.owner || t.owner.get() == c) && (!method || t.method == *method);
    });
}

bool Scheduler::hasTimer(const Component* c, const std::string& method) const {
    for (auto& t : timers_)
        if (t.owner.get() == c && t.method == method) return true;
    return false;
}

void Scheduler::runTimers() {
    // Snapshot by identity: a timer call may cancel, replace or add timers.
    struct Due {
        // Used only for comparison, never dereferenced, as an earlier timer call may have
        // destroyed the component.
        Component* owner;
        std::string method;
        double next;
    };
    std::vector<Due> due;
    for (auto& t : timers_)
        if (t.owner && t.next <= time_) due.push_back({t.owner.get(), t.method, t.next});
    for (auto& d : due) {
        // Matching the due time as well passes over a timer that an earlier call restarted for
        // another moment.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
            return t.owner.get() == d.owner && t.method == d.method && t.next == d.next;
        });
        if (it == timers_.end() || !it->owner) continue;
        // Copied because the erase below, or a timer added by the method, can invalidate `it`.
        Ref<Component> owner = it->owner;
        std::string method = it->method;
        // Rescheduled or removed before the call, so the method can cancel or restart its own
        // timer and have that last.
        if (it->period > 0) {
            it->next += it->period;
            // With period 1, next 5 and time 8.3, the step to 6 is still past, so the next call is
            // at 9.3.
            if (it->next <= time_) it->next = time_ + it->period;  // no bursts after a long frame
        } else {
            timers_.erase(it);
        }
        Component& c = *owner;
        Scene::guarded(c, method.c_str(), [&] {
            if (!c.callMethod(method))
                Log::error("Trying to Invoke method: " + std::string(c.typeName()) + "." + method +
                           " couldn't be called.");
        });
    }
    std::erase_if(timers_, [](const Timer& t) { return !t.owner; });
}

// ---- sequences ----

SequenceHandle Scheduler::startSequence(Component* owner, Sequence::Handle h) {
    // Shared with the returned handle, as the promise disappears with the frame.
    auto state = h.promise().state;
    h.promise().owner = owner;
    if (!owner || !owner->gameObject().activeInHierarchy()) {
        // The engine refuses to start a sequence on a switched-off object.
        Log::warning("Coroutine couldn't be started because the game object '" +
                     (owner ? owner->gameObject().name : std::string("?")) + "' is inactive!");
        h.destroy();
        state->done = true;
        return SequenceHandle(state);
    }
    auto entry = std::make_unique<Running>(Running{Ref<Component>(owner), owner, h, state});
    // The sequence may start others while it runs and make the vector grow; the entry itself stays
    // put on the heap.
    Running* raw = entry.get();
    sequences_.push_back(std::move(entry));
    raw->running = true;
    h.resume();
    raw->running = false;
    if (h.done() || state->stopped) {
        state->done = true;
        h.destroy();
        // An empty handle marks a dead entry. It is erased at the end of `runSequences`, since a
        // snapshot there may still be in use.
        raw->handle = {};
    }
    return SequenceHandle(state);
}

// Compares the raw pointer, because the `Ref` of an owner marked destroyed no longer yields it.
void Scheduler::stopSequences(Component* owner, const SequenceState* only) {
    for (auto& r : sequences_) {
        if (!r->handle || r->ownerRaw != owner) continue;
        if (only && r->state.get() != only) continue;
        r->state->stopped = true;
        r->state->done = true;
        // A sequence stopping itself is destroyed once it has given control back.
        if (!r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

// Must not be called from inside a sequence, as `running` is not consulted here.
void Scheduler::stopAll() {
    for (auto& r : sequences_)
        if (r->handle) r->handle.destroy();
    sequences_.clear();
}

void Scheduler::runSequences() {
    // Sequences started during this loop are not in the snapshot and get their next turn in the
    // following run.
    std::vector<Running*> snapshot;
    for (auto& r : sequences_) snapshot.push_back(r.get());
    for (Running* r : snapshot) {
        if (!r->handle || r->state->stopped) continue;
        if (!r->owner) {
            r->state->done = true;
            r->handle.destroy();
            r->handle = {};
            continue;
        }
        auto& p = r->handle.promise();
        // Without a `ready` test the sequence resumes on every run; with one it waits until the
        // test passes.
        if (p.ready && !p.ready()) continue;
        // Cleared before resuming, so that the next wait can set its own.
        p.ready = nullptr;
        r->running = true;
        r->handle.resume();
        r->running = false;
        if (r->handle.done() || r->state->stopped) {
            r->state->done = true;
            r->handle.destroy();
            r->handle = {};
        }
    }
    std::erase_if(sequences_, [](const std::unique_ptr<Running>& r) { return !r->handle; });
}

// ---- delayed calls ----

void Scheduler::delayedCall(float seconds, bool unscaled, std::function<void()> fn, const Object* owner) {
    double due = (unscaled ? unscaledTime_ : time_) + double(seconds);
    delayed_.push_back(Delayed{due, unscaled, std::move(fn), owner, owner ? owner->liveness() : nullptr});
}

void Scheduler::cancelDelayedCalls(const Object* owner) {
    // A null owner matches every ownerless call, delayed destroys included.
    std::erase_if(delayed_, [&](const Delayed& d) { return d.owner == owner; });
}

void Scheduler::runDelayed() {
    // Due calls leave `delayed_` first, so a callback can add new ones without disturbing this
    // loop; those wait for the next run.
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        double now = it->unscaled ? unscaledTime_ : time_;
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (auto& d : due) {
        // Checked right before each call, since an earlier one may have destroyed this owner.
        if (d.ownerLive && !d.ownerLive->alive) continue;
        try {
            d.fn();
        } catch (const std::exception& e) {
            Log::error(std::string("delayed call failed: ") + e.what());
        } catch (...) {
            Log::error("delayed call failed");
        }
    }
}

// ---- delayed destroys ----

template <class T>
void Scheduler::destroyLater(T* target, float delay) {
    // Empties when the target is destroyed sooner, so the callback then does nothing.
    Ref<T> ref(target);
    delayedCall(delay, false, [this, ref] {
        if (ref) scene_.Destroy(ref.get());
    });
}

void Scheduler::destroyAfter(GameObject* obj, float delay) {
    destroyLater(obj, delay);
}
void Scheduler::destroyAfter(Component* c, float delay) {
    destroyLater(c, delay);
}

}  // namespace engine
