#pragma once
// Step sequences as C++20 coroutines. A sequence runs on a component (Component::StartCoroutine) and
// awaits game seconds, unscaled seconds, the next frame, another sequence or an external completion:
//
//   engine::Sequence gameManager::GameCompletedWithDelay() {
//       co_await engine::WaitForSeconds(1.5f);
//       GameCompleted();
//   }
//
// `co_yield value` records the value as the sequence's last produced value (the request runner reads
// it) and carries on at once. A sequence ends when its component's object is switched off or destroyed.
#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace engine {

class Component;
struct SequenceState;

// Shared between a running sequence, its handle and whoever awaits it.
struct SequenceState {
    bool done = false;
    bool stopped = false;
    std::any lastValue;
};

class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    bool done() const { return !state_ || state_->done; }
    explicit operator bool() const { return bool(state_); }
    const std::any& lastValue() const {
        static const std::any none;
        return state_ ? state_->lastValue : none;
    }
    const std::shared_ptr<SequenceState>& state() const { return state_; }

  private:
    std::shared_ptr<SequenceState> state_;
};

// A value set once, possibly from another thread, that a sequence can await.
template <class T>
class Completion {
  public:
    Completion() : s_(std::make_shared<Shared>()) {}
    void set(T v) const {
        std::lock_guard lock(s_->m);
        if (s_->value) return;
        s_->value = std::move(v);
    }
    bool ready() const {
        std::lock_guard lock(s_->m);
        return s_->value.has_value();
    }
    // Only meaningful once ready().
    T get() const {
        std::lock_guard lock(s_->m);
        return *s_->value;
    }

  private:
    struct Shared {
        std::mutex m;
        std::optional<T> value;
    };
    std::shared_ptr<Shared> s_;
};

class Sequence {
  public:
    struct promise_type {
        std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
        // Polled by the scheduler each frame while suspended; null means "resume now".
        std::function<bool()> ready;
        Component* owner = nullptr;
        std::coroutine_handle<> continuation;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        template <class V>
        std::suspend_never yield_value(V&& v) {
            state->lastValue = std::any(std::forward<V>(v));
            return {};
        }
        // Awaiting a sequence object starts it on the same owner and waits for it to end.
        struct SubAwaiter;
        SubAwaiter await_transform(Sequence&& s);
        template <class A>
        A&& await_transform(A&& a) {
            return std::forward<A>(a);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

  private:
    Handle h_;
};

// Awaitable base: suspends with a readiness test the scheduler polls.
struct PolledAwaiter {
    std::function<bool()> test;
    bool await_ready() const { return test && test(); }
    void await_suspend(Sequence::Handle h) { h.promise().ready = test; }
    void await_resume() const {}
};

PolledAwaiter WaitForSeconds(float seconds);          // game time, follows the time scale
PolledAwaiter WaitForSecondsRealtime(float seconds);  // unscaled time
PolledAwaiter NextFrame();
PolledAwaiter WaitUntil(std::function<bool()> condition);
PolledAwaiter Wait(const SequenceHandle& other);

template <class T>
struct CompletionAwaiter {
    Completion<T> c;
    bool await_ready() const { return c.ready(); }
    void await_suspend(Sequence::Handle h) {
        h.promise().ready = [c = c] { return c.ready(); };
    }
    T await_resume() const { return c.get(); }
};
template <class T>
CompletionAwaiter<T> operator co_await(const Completion<T>& c) {
    return {c};
}
inline PolledAwaiter operator co_await(const SequenceHandle& h) {
    return Wait(h);
}

struct Sequence::promise_type::SubAwaiter {
    std::shared_ptr<SequenceState> child;
    bool await_ready() const { return !child || child->done; }
    void await_suspend(Sequence::Handle h) {
        h.promise().ready = [c = child] { return c->done; };
    }
    void await_resume() const {}
};

}  // namespace engine
