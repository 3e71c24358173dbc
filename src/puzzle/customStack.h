#pragma once
// A list used as a stack: the last element is the top.
#include <utility>
#include <vector>

template <class T>
class customStack : public std::vector<T> {
  public:
    customStack() = default;
    explicit customStack(const std::vector<T>& list) : std::vector<T>(list) {}

    void Push(T t) { this->push_back(std::move(t)); }
    // The stack must not be empty.
    T Pop() {
        T t = std::move(this->back());
        this->pop_back();
        return t;
    }
};
