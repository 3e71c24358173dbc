#include <atomic>
#include <cstddef>
#include <new>

#include "platform/core/Ref.h"

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};

// Every object makes one liveness block, and boards are built and torn down many objects at a time,
// more than the allocator's per-thread cache holds. Freed blocks wait on a per-thread list for the
// next object instead.
template <size_t Size>
struct BlockPool {
    struct Free {
        Free* next;
    };
    static_assert(Size >= sizeof(Free));
    // Blocks kept beyond this go back to the heap.
    static constexpr size_t kMaxKept = 4096;

    Free* head = nullptr;
    size_t kept = 0;

    ~BlockPool() {
        while (head) {
            Free* f = head;
            head = f->next;
            ::operator delete(f);
        }
        closed() = true;
    }
    // Blocks released after the thread's pool is gone (a Ref held by a static) go straight to the heap.
    static bool& closed() {
        thread_local bool c = false;
        return c;
    }
    static BlockPool& local() {
        thread_local BlockPool pool;
        return pool;
    }
};

template <class T>
struct PooledAllocator {
    using value_type = T;
    using Pool = BlockPool<sizeof(T)>;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n == 1 && !Pool::closed()) {
            Pool& p = Pool::local();
            if (p.head) {
                auto* f = p.head;
                p.head = f->next;
                --p.kept;
                return reinterpret_cast<T*>(f);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* ptr, size_t n) {
        if (n == 1 && !Pool::closed()) {
            Pool& p = Pool::local();
            if (p.kept < Pool::kMaxKept) {
                auto* f = new (ptr) typename Pool::Free{p.head};
                p.head = f;
                ++p.kept;
                return;
            }
        }
        ::operator delete(ptr);
    }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const {
        return true;
    }
};
}  // namespace

Object::Object() : id_(nextId++), liveness_(std::allocate_shared<Liveness>(PooledAllocator<Liveness>())) {}
Object::~Object() {
    liveness_->alive = false;
}

}  // namespace engine
