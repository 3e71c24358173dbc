#pragma once
// Thread-safe FIFO of actions; any thread pushes, the main thread takes them off one at a time.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace engine {

class ActionQueue {
  public:
    using Action = std::function<void()>;
    void push(Action a) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(a));
    }
    std::optional<Action> tryPop() {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return std::nullopt;
        Action a = std::move(queue_.front());
        queue_.pop_front();
        return a;
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Action> queue_;
};

}  // namespace engine
