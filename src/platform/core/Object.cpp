#include <atomic>
#include <cstddef>
#include <new>

#include "platform/core/Ref.h"

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};

// Object memory by size, in steps of kGrain up to kLargest; bigger blocks use the heap as they are.
// Boards are built and torn down many objects at a time, more than the allocator's per-thread cache
// holds, so freed blocks, the objects' and their liveness blocks', wait on a per-thread list for the
// next one instead. Under the address sanitizer every block goes to the heap, so that a use after free
// is still caught.
struct ObjectPool {
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargest = 2048;
    static constexpr size_t kSizes = kLargest / kGrain;
    // Blocks of one size kept beyond this go back to the heap.
    static constexpr uint32_t kMaxKept = 4096;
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
    // Blocks released after the thread's pool is gone (a Ref held by a static) go straight to the heap.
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

    static void* take(size_t size) {
        if (!pooled(size)) return ::operator new(size);
        ObjectPool& p = local();
        size_t c = sizeClass(size);
        if (Free* f = p.head[c]) {
            p.head[c] = f->next;
            --p.kept[c];
            return f;
        }
        return ::operator new((c + 1) * kGrain);
    }
    static void give(void* ptr, size_t size) {
        if (pooled(size)) {
            ObjectPool& p = local();
            size_t c = sizeClass(size);
            if (p.kept[c] < kMaxKept) {
                p.head[c] = new (ptr) Free{p.head[c]};
                ++p.kept[c];
                return;
            }
        }
        ::operator delete(ptr);
    }
};

// The liveness blocks' allocator: memory from the object pool.
template <class T>
struct PooledAllocator {
    using value_type = T;
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&) {}

    T* allocate(size_t n) { return static_cast<T*>(ObjectPool::take(n * sizeof(T))); }
    void deallocate(T* ptr, size_t n) { ObjectPool::give(ptr, n * sizeof(T)); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const {
        return true;
    }
};
}  // namespace

void* Object::operator new(size_t size) {
    return ObjectPool::take(size);
}

void Object::operator delete(void* ptr, size_t size) {
    if (ptr) ObjectPool::give(ptr, size);
}

void Object::prepareThreadMemory() {
    ObjectPool::local();
}

Object::Object() : id_(nextId++), liveness_(std::allocate_shared<Liveness>(PooledAllocator<Liveness>())) {}
Object::~Object() {
    liveness_->alive = false;
}

}  // namespace engine
