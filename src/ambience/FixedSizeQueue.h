#pragma once
#include <deque>
#include <functional>

// A first-in first-out queue that drops its oldest item once it holds `limit` items.
template <class T>
class FixedSizeQueue {
  public:
    std::deque<T> queue;
    int limit = 8;

    explicit FixedSizeQueue(int l) : limit(l) {}

    void Enqueue(T item) {
        if (int(queue.size()) >= limit && !queue.empty()) queue.pop_front();
        queue.push_back(std::move(item));
    }
    float Average(const std::function<float(const T&)>& selector) const {
        if (queue.empty()) return 0;
        float sum = 0;
        for (const T& i : queue) sum += selector(i);
        return sum / float(queue.size());
    }
};
