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

// Object memory by size, in steps of kGrain up to kLargest; bigger objects use the heap as they are.
// Under the address sanitizer every object goes to the heap, so that a use after free is still caught.
struct ObjectPool {
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargest = 2048;
    static constexpr size_t kSizes = kLargest / kGrain;
    // Blocks of one size kept beyond this go back to the heap.
    static constexpr uint32_t kMaxKept = 1024;
    struct Free {
        Free* next;
    };

    Free* head[kSizes] = {};
    uint32_t kept[kSizes] = {};

    ~ObjectPool() {
        for (Free* f : head)
            while (f) {
                Free* next = f->next;
                ::operator delete(f);
                f = next;
            }
        closed() = true;
    }
    static bool& closed() {
        thread_local bool c = false;
        return c;
    }
    static ObjectPool& local() {
        thread_local ObjectPool pool;
        return pool;
    }
    static bool pooled(size_t size) {
#if defined(__SANITIZE_ADDRESS__)
        (void)size;
        return false;
#else
        return size > 0 && size <= kLargest && !closed();
#endif
    }
    static size_t sizeClass(size_t size) {
        return (size - 1) / kGrain;
    }
};
}  // namespace

void* Object::operator new(size_t size) {
    if (!ObjectPool::pooled(size)) return ::operator new(size);
    ObjectPool& p = ObjectPool::local();
    size_t c = ObjectPool::sizeClass(size);
    if (ObjectPool::Free* f = p.head[c]) {
        p.head[c] = f->next;
        --p.kept[c];
        return f;
    }
    return ::operator new((c + 1) * ObjectPool::kGrain);
}

void Object::operator delete(void* ptr, size_t size) {
    if (!ptr) return;
    if (ObjectPool::pooled(size)) {
        ObjectPool& p = ObjectPool::local();
        size_t c = ObjectPool::sizeClass(size);
        if (p.kept[c] < ObjectPool::kMaxKept) {
            p.head[c] = new (ptr) ObjectPool::Free{p.head[c]};
            ++p.kept[c];
            return;
        }
    }
    ::operator delete(ptr);
}

void Object::prepareThreadMemory() {
    ObjectPool::local();
    // A block made and dropped leaves this thread's liveness pool in place.
    std::allocate_shared<Liveness>(PooledAllocator<Liveness>());
}

Object::Object() : id_(nextId++), liveness_(std::allocate_shared<Liveness>(PooledAllocator<Liveness>())) {}
Object::~Object() {
    liveness_->alive = false;
}

}  // namespace engine
