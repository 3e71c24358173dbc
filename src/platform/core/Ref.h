#pragma once
// Engine objects and the references the game holds to them. A Ref to a destroyed object tests false,
// like the engine's "destroyed object is null"; dereferencing one throws MissingReference, which the
// frame loop catches and logs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

struct Liveness {
    bool alive = true;
};

class MissingReference : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components come and go a board at a time, so their memory is kept per thread for the
    // next ones of the same size instead of going back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, size_t size, std::align_val_t align) {
        ::operator delete(p, size, align);
    }
    // Sets up this thread's object memory. Its first use registers a thread-exit destructor under the
    // dynamic loader's lock, so a thread that makes objects while another opens libraries calls it first.
    static void prepareThreadMemory();

    // Unique in the run and never reused.
    uint64_t instanceId() const { return id_; }
    const std::shared_ptr<Liveness>& liveness() const { return liveness_; }
    bool alive() const { return liveness_->alive; }

  protected:
    void markDestroyed() { liveness_->alive = false; }

  private:
    uint64_t id_;
    std::shared_ptr<Liveness> liveness_;
    friend class Scene;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), live_(p ? static_cast<const Object*>(p)->liveness() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.ptr_), live_(o.live_) {}

    explicit operator bool() const { return ptr_ && live_ && live_->alive; }
    T* get() const { return *this ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }

    // Destroyed targets compare equal to null.
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        live_.reset();
    }

  private:
    T* checked() const {
        if (!*this) throw MissingReference(ptr_ ? "the object has been destroyed" : "reference not set");
        return ptr_;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Liveness> live_;
    template <class U>
    friend class Ref;
};

}  // namespace engine
