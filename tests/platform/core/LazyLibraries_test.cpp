#include "platform/core/LazyLibraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace engine;

namespace {
bool isOpen(const char* soname) {
    void* h = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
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
