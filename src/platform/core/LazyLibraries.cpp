#include "platform/core/LazyLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    const char* depends;  // sonames, each ended by a zero byte, leaves first; an empty one ends the list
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

bool inThisProgram(void* fn) {
    Dl_info found{}, self{};
    return dladdr(fn, &found) && dladdr(reinterpret_cast<void*>(&engine_lazy_resolve), &self) &&
           found.dli_fbase == self.dli_fbase;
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
    // Looked up in the global scope first, so that a preloaded library (a frame timer, a tracer) wraps
    // the function as it would if the library had been linked at start; never our own stub, though.
    void* fn = dlsym(RTLD_DEFAULT, name);
    if (!fn || inThisProgram(fn)) fn = dlsym(h, name);
    if (!fn) {
        std::fprintf(stderr, "error: the library %s has no function %s\n", lib->soname, name);
        std::_Exit(1);
    }
    __atomic_store_n(&lib->table[index], fn, __ATOMIC_RELEASE);
    return fn;
}

namespace engine {

namespace {
template <class F>
void forEachDependency(const LazyLibrary& lib, F&& f) {
    for (const char* dep = lib.depends; *dep; dep += std::strlen(dep) + 1) f(dep);
}
}  // namespace

std::vector<std::string> LibraryPreload::dependencies(const std::string& name) {
    std::vector<std::string> out;
    forEachLibrary([&](const LazyLibrary& lib) {
        if (name == lib.name) forEachDependency(lib, [&](const char* dep) { out.emplace_back(dep); });
    });
    return out;
}

LibraryPreload::LibraryPreload(std::vector<std::string> names) {
    std::vector<const LazyLibrary*> libs;
    forEachLibrary([&](const LazyLibrary& lib) {
        for (auto& n : names)
            if (n == lib.name) libs.push_back(&lib);
    });
    if (libs.empty()) return;
    // A library that cannot be opened here is reported by its first call. Its dependencies are opened
    // first, one at a time, so that the loader's lock is never held for long: another thread that needs
    // it (to start a thread, to register a thread-local's destructor) waits for one library at most.
    thread_ = std::thread([libs] {
        for (auto* lib : libs) {
            if (__atomic_load_n(lib->handle, __ATOMIC_ACQUIRE)) continue;
            forEachDependency(*lib, [](const char* dep) { dlopen(dep, RTLD_LAZY | RTLD_GLOBAL); });
            open(*lib, /*required=*/false);
        }
    });
}

LibraryPreload::~LibraryPreload() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace engine
