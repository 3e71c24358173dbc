#include "platform/core/LazyLibraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {
bool isOpen(const char* soname) {
    void* h = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}
// The sonames an open library names as needed.
std::vector<std::string> neededBy(const std::string& soname) {
    std::vector<std::string> out;
    void* h = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!h || dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map) return out;
    const char* strings = nullptr;
    for (auto* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
    for (auto* d = map->l_ld; strings && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_NEEDED) out.emplace_back(strings + d->d_un.d_val);
    dlclose(h);
    return out;
}
}  // namespace

// A back end's function called through its stub for the first time opens the library and goes on
// into the function with every argument as the caller passed it: integer and floating registers, the
// stack, and the vector count of a variadic call. Each function here is called nowhere else.
TEST(LazyLibraries, FirstCallsPassEveryArgument) {
    char text[96];
    int n =
        SDL_snprintf(text, sizeof text, "%d|%s|%.3f|%ld|%d|%d|%d|%.1f", 1, "two", 3.25, 4L, 5, 6, 7, -8.5);
    EXPECT_STREQ(text, "1|two|3.250|4|5|6|7|-8.5");
    EXPECT_EQ(n, int(std::strlen(text)));
    EXPECT_DOUBLE_EQ(SDL_atan2(-1.0, -1.0), -3 * M_PI / 4);
    EXPECT_FLOAT_EQ(SDL_powf(1.5f, 2.0f), 2.25f);
    // Eight arguments: two of them on the stack.
    const Uint32 src[2] = {0x11223344u, 0x55667788u};
    Uint32 dst[2] = {};
    ASSERT_EQ(SDL_ConvertPixels(2, 1, SDL_PIXELFORMAT_ARGB8888, src, 8, SDL_PIXELFORMAT_ARGB8888, dst, 8), 0)
        << SDL_GetError();
    EXPECT_EQ(dst[0], src[0]);
    EXPECT_EQ(dst[1], src[1]);
    EXPECT_TRUE(isOpen("libSDL2-2.0.so.0"));
    // Later calls jump straight to the function.
    SDL_snprintf(text, sizeof text, "%s-%d", "again", 2);
    EXPECT_STREQ(text, "again-2");
}

// Threads meeting a function's first call while the library is being opened in the background all
// get the function; a name the program has no stubs for is skipped; the preload ends with its owner.
TEST(LazyLibraries, PreloadAndFirstCallsFromManyThreads) {
    std::atomic<int> wrong{0};
    {
        LibraryPreload preload({"no such library", "SDL2"});
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&wrong, t] {
                if (SDL_scalbn(t * 0.5, 3) != t * 4.0) ++wrong;
            });
        for (auto& th : threads) th.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// The preload opens a library's dependencies one at a time, each after those it needs, so that the
// loader's lock is held for one library at most: every one listed is open once the preload ends, and
// none is listed before a library it needs.
TEST(LazyLibraries, DependenciesAreOpenedEachAfterWhatItNeeds) {
    std::vector<std::string> deps = LibraryPreload::dependencies("SDL2");
    ASSERT_GT(deps.size(), 2u);
    EXPECT_TRUE(LibraryPreload::dependencies("no such library").empty());
    { LibraryPreload preload({"SDL2"}); }
    EXPECT_TRUE(isOpen("libSDL2-2.0.so.0"));
    size_t checked = 0;
    for (size_t i = 0; i < deps.size(); ++i) {
        ASSERT_TRUE(isOpen(deps[i].c_str())) << deps[i];
        for (auto& needed : neededBy(deps[i])) {
            auto at = std::find(deps.begin(), deps.end(), needed);
            if (at == deps.end()) continue;
            EXPECT_LT(size_t(at - deps.begin()), i) << deps[i] << " is listed before " << needed;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}
