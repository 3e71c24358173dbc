#pragma once
// Static multicast callbacks: thread-safe add and remove, raised in the order handlers were added. A
// handler added or removed during a raise takes effect from the next raise.
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using EventHandle = uint64_t;

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    EventHandle add(Handler h) {
        std::lock_guard lock(mutex_);
        EventHandle id = ++next_;
        handlers_.emplace_back(id, std::move(h));
        return id;
    }
    void remove(EventHandle id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    // Raising with no handler does nothing.
    void raise(Args... args) const {
        std::vector<std::pair<EventHandle, Handler>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& [id, h] : copy) h(args...);
    }
    void operator()(Args... args) const { raise(args...); }
    size_t handlerCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<EventHandle, Handler>> handlers_;
    EventHandle next_ = 0;
};

// Subscription that removes itself; a component keeps one per event it listens to while enabled.
class Subscription {
  public:
    Subscription() = default;
    template <class... Args>
    Subscription(Event<Args...>& e, typename Event<Args...>::Handler h)
        : cancel_([&e, id = e.add(std::move(h))] { e.remove(id); }) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::move(o.cancel_);
            o.cancel_ = nullptr;
        }
        return *this;
    }
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_) cancel_();
        cancel_ = nullptr;
    }
    explicit operator bool() const { return bool(cancel_); }

  private:
    std::function<void()> cancel_;
};

}  // namespace engine
