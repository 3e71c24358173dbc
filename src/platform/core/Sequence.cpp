/*
 * Builds the waits that a step sequence awaits, and handles a sequence that throws. Each wait
 * wraps a condition in a PolledAwaiter, which tests it at the co_await and, if it is false, hands
 * it to the promise for polling. Awaiting a whole Sequence starts it as a coroutine of the same
 * owner.
 */
#include "platform/core/Sequence.h"

#include <stdexcept>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

void Sequence::promise_type::unhandled_exception() {
    try {
        // Rethrown only to recover the exception's type; it goes no further than the log, so the
        // sequence ends.
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("step sequence") + (owner ? " on '" + owner->gameObject().path() + "'" : "") +
                   " failed: " + e.what());
    } catch (...) {
        Log::error("step sequence failed");
    }
}

Sequence::promise_type::SubAwaiter Sequence::promise_type::await_transform(Sequence&& s) {
    // A null child counts as ready, so the awaiting sequence carries on at once.
    if (!s || !owner) return SubAwaiter{nullptr};
    SequenceHandle h = owner->StartCoroutine(std::move(s));
    return SubAwaiter{h.state()};
}

PolledAwaiter WaitForSeconds(float seconds) {
    // The deadline is fixed when the wait is created: 1.5 seconds asked for at 10.0 ends at 11.5.
    double until = Time::timeAsDouble + double(seconds);
    return PolledAwaiter{[until] { return Time::timeAsDouble >= until; }};
}
PolledAwaiter WaitForSecondsRealtime(float seconds) {
    double until = Time::unscaledTimeAsDouble + double(seconds);
    return PolledAwaiter{[until] { return Time::unscaledTimeAsDouble >= until; }};
}
PolledAwaiter NextFrame() {
    long frame = Time::frameCount;
    // Never ready when first asked, so the sequence always gives up the rest of this frame.
    return PolledAwaiter{[frame] { return Time::frameCount > frame; }};
}
PolledAwaiter WaitUntil(std::function<bool()> condition) {
    return PolledAwaiter{std::move(condition)};
}
PolledAwaiter Wait(const SequenceHandle& other) {
    // Holds the shared state, so the wait does not depend on the handle staying alive.
    auto s = other.state();
    return PolledAwaiter{[s] { return !s || s->done; }};
}

}  // namespace engine
