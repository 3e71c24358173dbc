#pragma once
// Read-only authored data shared by the copies of a value: a clone shares its original's clips or mesh
// parameters instead of copying them. Changing a shared value first gives this copy its own.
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
    // This copy's own value, to change.
    T& edit() {
        if (!p_ || p_.use_count() > 1) p_ = std::make_shared<T>(**this);
        return *p_;
    }
    // The value as it is now; while it is held, a change through edit() makes a new value, so the
    // address of a held value names that value.
    std::shared_ptr<const T> share() const { return p_; }
    const T* get() const { return p_.get(); }

  private:
    static const T& fallback() {
        static const T e{};
        return e;
    }
    std::shared_ptr<T> p_;
};

}  // namespace engine
