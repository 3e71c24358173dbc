#pragma once
// Read-only authored data shared by the copies of a value: a clone shares its original's clips or mesh
// parameters instead of copying them. Changing it gives this copy a value of its own.
#include <memory>
#include <utility>

namespace engine {

template <class T>
class Shared {
  public:
    Shared() = default;
    Shared(T value) : p_(std::make_shared<T>(std::move(value))) {}
    Shared& operator=(T value) {
        p_ = std::make_shared<T>(std::move(value));
        return *this;
    }

    const T& operator*() const { return p_ ? *p_ : fallback(); }
    const T* operator->() const { return &**this; }
    operator const T&() const { return **this; }
    // Reading a shared list or map as if it were one.
    auto begin() const { return (**this).begin(); }
    auto end() const { return (**this).end(); }
    auto size() const { return (**this).size(); }
    bool empty() const { return (**this).empty(); }
    template <class K>
    decltype(auto) operator[](const K& k) const {
        return (**this)[k];
    }
    // A new value of this copy's own, to change: every edit gives the value a new address, so an
    // address seen alive names one content.
    T& edit() {
        p_ = std::make_shared<T>(**this);
        return *p_;
    }
    std::weak_ptr<const T> watch() const { return p_; }
    const T* get() const { return p_.get(); }

  private:
    static const T& fallback() {
        static const T e{};
        return e;
    }
    std::shared_ptr<T> p_;
};

}  // namespace engine
