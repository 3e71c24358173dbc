// Preloaded into the desktop game (LD_PRELOAD) to time its frames from outside: each buffer swap ends a
// frame, whose work runs from the end of the previous frame's pause (or swap, when it did not pause) to
// the end of this swap. One line per frame, "work_ms swap_ms", goes to the file named by FRAMETIME_LOG.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Log {
    FILE* file = nullptr;
    Clock::time_point frameStart = Clock::now();
    Log() {
        if (const char* path = std::getenv("FRAMETIME_LOG")) file = std::fopen(path, "w");
    }
    ~Log() {
        if (file) std::fclose(file);
    }
};

Log& log() {
    static Log l;
    return l;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    static auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
    Log& l = log();
    Clock::time_point before = Clock::now();
    real(window);
    Clock::time_point after = Clock::now();
    if (l.file) {
        std::fprintf(l.file, "%.3f %.3f\n", ms(after - l.frameStart), ms(after - before));
        std::fflush(l.file);
    }
    l.frameStart = after;
}

extern "C" void SDL_Delay(uint32_t milliseconds) {
    static auto real = next<void (*)(uint32_t)>("SDL_Delay");
    real(milliseconds);
    log().frameStart = Clock::now();
}
