#include "platform/core/LazyLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Laid out by the generated stubs: one per library, listed in the section below.
struct LazyLibrary {
    const char* name;
    const char* soname;
    void** handle;
    void** table;
    const char* names;
    const unsigned* offsets;
    long count;
};

}  // namespace

extern "C" {
extern const LazyLibrary* const __start_engine_lazy_libraries[] __attribute__((weak));
extern const LazyLibrary* const __stop_engine_lazy_libraries[] __attribute__((weak));
void* engine_lazy_resolve(const LazyLibrary* lib, int index);
}

namespace {

std::mutex& openMutex() {
    static std::mutex m;
    return m;
}

void* open(const LazyLibrary& lib, bool required) {
    if (void* h = __atomic_load_n(lib.handle, __ATOMIC_ACQUIRE)) return h;
    std::lock_guard lock(openMutex());
    if (void* h = *lib.handle) return h;
    // Global, as a library linked at start would be: later ones (the GL driver) may bind to it.
    void* h = dlopen(lib.soname, RTLD_LAZY | RTLD_GLOBAL);
    if (!h) {
        if (!required) return nullptr;
        const char* why = dlerror();
        std::fprintf(stderr, "error: the library %s cannot be loaded: %s\n", lib.soname, why ? why : "");
        std::_Exit(1);
    }
    __atomic_store_n(lib.handle, h, __ATOMIC_RELEASE);
    return h;
}

template <class F>
void forEachLibrary(F&& f) {
    if (!__start_engine_lazy_libraries) return;
    for (auto* p = __start_engine_lazy_libraries; p != __stop_engine_lazy_libraries; ++p) f(**p);
}

}  // namespace

// Called by a stub whose table entry is still empty; the stub then jumps to what this returns.
void* engine_lazy_resolve(const LazyLibrary* lib, int index) {
    void* h = open(*lib, /*required=*/true);
    const char* name = lib->names + lib->offsets[index];
    void* fn = dlsym(h, name);
    if (!fn) {
        std::fprintf(stderr, "error: the library %s has no function %s\n", lib->soname, name);
        std::_Exit(1);
    }
    __atomic_store_n(&lib->table[index], fn, __ATOMIC_RELEASE);
    return fn;
}

namespace engine {

LibraryPreload::LibraryPreload(std::vector<std::string> names) {
    std::vector<const LazyLibrary*> libs;
    forEachLibrary([&](const LazyLibrary& lib) {
        for (auto& n : names)
            if (n == lib.name) libs.push_back(&lib);
    });
    if (libs.empty()) return;
    // A library that cannot be opened here is reported by its first call.
    thread_ = std::thread([libs] {
        for (auto* lib : libs) open(*lib, /*required=*/false);
    });
}

LibraryPreload::~LibraryPreload() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace engine
