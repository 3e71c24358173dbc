// The desktop window: an SDL2 window with an OpenGL ES 3 context, the frame loop on the real clock,
// mouse and touch as the primary pointer, keyboard text for the focused input field.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <iostream>

#include "app/FrontEnd.h"
#include "app/OutsideClose.h"
#include "app/PointerEvents.h"
#include "app/WindowFit.h"
#include "platform/audio/Audio.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/GlRenderer.h"
#include "platform/sdk/social/SocialSdk.h"

namespace {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        OutsideClose::settle();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    }
};

// SDL and EGL unload the libraries they opened (the X client, D-Bus, the graphics driver) when they
// shut down, while blocks those libraries keep in their globals stay allocated; a leak checker at exit
// would report them with no module to name them by. Kept loaded, they stay reachable and nameable.
void keepLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

int runDesktop(GameSession& session) {
    // SDL's ES context goes through EGL on X11 too, the same path as the offscreen renderer.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::cerr << "error: cannot open a window: " << SDL_GetError() << "\n";
        session.quit();
        return 1;
    }
    Window win;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The renderer keeps the scene's depth in a buffer of its own: the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Options& o = session.options();
    win.window =
        SDL_CreateWindow("Branch Birds", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win.window) {
        std::cerr << "error: cannot open a window: " << SDL_GetError() << "\n";
        session.quit();
        return 1;
    }
    win.context = SDL_GL_CreateContext(win.window);
    if (!win.context) {
        std::cerr << "error: no OpenGL ES 3 context: " << SDL_GetError() << "\n";
        session.quit();
        return 1;
    }
    SDL_GL_MakeCurrent(win.window, win.context);
    // Our own frame-rate cap paces the loop, not the display's refresh.
    SDL_GL_SetSwapInterval(0);
    engine::render::GlRenderer renderer;
    if (auto err = renderer.init(); !err.empty()) {
        std::cerr << "error: the renderer could not start: " << err << "\n";
        session.quit();
        return 1;
    }
    engine::Application::isHeadless = false;
    engine::Audio::openDevice();
    keepLoadedLibraries();
    WindowFit fit(win.window);
    setMinimumWindowSize(win.window, o.width, o.height);
    OutsideClose outsideClose(win.window);
    SDL_StartTextInput();

    PointerEvents pointer;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    bool running = true;
    while (running) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        pointer.beginFrame();
        SDL_Event e;
        engine::Vector2 p;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_SYSWMEVENT:
                    if (outsideClose.gone(e)) running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit.follow();
                    // The social SDK tells the game when it is hidden, so it can pause its time.
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN)
                        engine::SocialSdk::SetGameShown(false);
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                        engine::SocialSdk::SetGameShown(true);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                        fit.toScreen(float(e.button.x), float(e.button.y), p))
                        pointer.press(p);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        fit.toScreen(float(e.button.x), float(e.button.y), p);
                        pointer.release(p);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID) {
                        fit.toScreen(float(e.motion.x), float(e.motion.y), p);
                        pointer.move(p);
                    }
                    break;
                case SDL_FINGERDOWN:
                    if (!fingerDown && fit.fingerToScreen(e.tfinger.x, e.tfinger.y, p)) {
                        fingerDown = true;
                        finger = e.tfinger.fingerId;
                        pointer.press(p);
                    }
                    break;
                case SDL_FINGERMOTION:
                    if (fingerDown && e.tfinger.fingerId == finger) {
                        fit.fingerToScreen(e.tfinger.x, e.tfinger.y, p);
                        pointer.move(p);
                    }
                    break;
                case SDL_FINGERUP:
                    if (fingerDown && e.tfinger.fingerId == finger) {
                        fingerDown = false;
                        fit.fingerToScreen(e.tfinger.x, e.tfinger.y, p);
                        pointer.release(p);
                    }
                    break;
                case SDL_TEXTINPUT:
                    engine::Input::typedText += e.text.text;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_BACKSPACE)
                        ++engine::Input::backspaces;
                    else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                        engine::Input::submit = true;
                    break;
                default:
                    break;
            }
        }
        if (!running || outsideClose.gone()) break;

        Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a breakpoint) must not become one giant step.
        float dt = std::min(float(double(now - last) / double(freq)), 0.1f);
        last = now;
        session.scene().tick(dt);

        fit.present(renderer, session.scene());
        SDL_GL_SwapWindow(win.window);

        int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 30;
        double budget = 1.0 / fps;
        double spent = double(SDL_GetPerformanceCounter() - frameStart) / double(freq);
        if (spent < budget) SDL_Delay(Uint32((budget - spent) * 1000.0));
    }
    SDL_StopTextInput();
    session.quit();
    engine::Audio::shutdown();
    return 0;
}
