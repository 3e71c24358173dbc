// The desktop window: an SDL2 window with an OpenGL ES 3 context, the frame loop on the real clock,
// mouse and touch as the primary pointer, keyboard text for the focused input field.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <iostream>
#include <string>

#include "app/FrameLoop.h"
#include "app/FrontEnd.h"
#include "app/OutsideClose.h"
#include "app/WindowFit.h"
#include "platform/audio/Audio.h"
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

// The window with an OpenGL ES 3 context made current on it; an error message, or "".
std::string openGlWindow(Window& win, const Options& o) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The renderer keeps the scene's depth in a buffer of its own: the window needs colour only.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    win.window =
        SDL_CreateWindow("Branch Birds", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win.window) return std::string("cannot open a window: ") + SDL_GetError();
    win.context = SDL_GL_CreateContext(win.window);
    if (!win.context) return std::string("no OpenGL ES 3 context: ") + SDL_GetError();
    SDL_GL_MakeCurrent(win.window, win.context);
    // The frame loop's cap paces the frames, not the display's refresh.
    SDL_GL_SetSwapInterval(0);
    return "";
}

// The frame loop's desktop source: SDL's events, the window's picture.
class DesktopSource : public FrameSource {
  public:
    DesktopSource(SDL_Window* window, engine::render::GlRenderer& renderer)
        : window_(window), renderer_(renderer), fit_(window), outsideClose_(window) {}

    bool poll(FrameLoop& loop) override {
        bool running = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_SYSWMEVENT:
                    if (outsideClose_.gone(e)) running = false;
                    break;
                case SDL_WINDOWEVENT:
                    windowEvent(e.window.event);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION:
                    mouseEvent(e, loop);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP:
                    fingerEvent(e.type, e.tfinger, loop);
                    break;
                case SDL_TEXTINPUT:
                    loop.type(e.text.text);
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.sym == SDLK_BACKSPACE)
                        loop.backspace();
                    else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                        loop.submit();
                    break;
                default:
                    break;
            }
        }
        return running && !outsideClose_.gone();
    }

    void present(engine::Scene& scene) override {
        if (fit_.present(renderer_, scene)) SDL_GL_SwapWindow(window_);
    }

  private:
    void windowEvent(Uint8 event) {
        if (event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_.follow();
        if (event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SHOWN ||
            event == SDL_WINDOWEVENT_RESTORED)
            fit_.lost();
        // The social SDK tells the game when it is hidden, so it can pause its time.
        if (event == SDL_WINDOWEVENT_MINIMIZED || event == SDL_WINDOWEVENT_HIDDEN)
            engine::SocialSdk::SetGameShown(false);
        if (event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN)
            engine::SocialSdk::SetGameShown(true);
    }

    // The left button is the pointer; the mouse events SDL makes up from touches are left to fingerEvent.
    void mouseEvent(const SDL_Event& e, FrameLoop& loop) {
        engine::Vector2 p;
        if (e.type == SDL_MOUSEMOTION) {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            fit_.toScreen(float(e.motion.x), float(e.motion.y), p);
            loop.move(p);
            return;
        }
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        bool inside = fit_.toScreen(float(e.button.x), float(e.button.y), p);
        // A press in the letterbox bars is no tap; a release there still ends one.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            if (inside) loop.press(p);
        } else {
            loop.release(p);
        }
    }

    // The first finger down is the pointer until it lifts; other fingers are ignored.
    void fingerEvent(Uint32 type, const SDL_TouchFingerEvent& f, FrameLoop& loop) {
        engine::Vector2 p;
        if (type == SDL_FINGERDOWN) {
            if (!fingerDown_ && fit_.fingerToScreen(f.x, f.y, p)) {
                fingerDown_ = true;
                finger_ = f.fingerId;
                loop.press(p);
            }
            return;
        }
        if (!fingerDown_ || f.fingerId != finger_) return;
        fit_.fingerToScreen(f.x, f.y, p);
        if (type == SDL_FINGERMOTION) {
            loop.move(p);
        } else {
            fingerDown_ = false;
            loop.release(p);
        }
    }

    SDL_Window* window_;
    engine::render::GlRenderer& renderer_;
    WindowFit fit_;
    OutsideClose outsideClose_;
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace

int runDesktop(GameSession& session) {
    // On X11 SDL makes the ES context through GLX where it can (through EGL where GLX has no ES): Mesa's
    // software rasteriser presents a GLX frame through shared memory, but an EGL one through the X
    // socket, which at 1080x2340 took several milliseconds a frame.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::cerr << "error: cannot open a window: " << SDL_GetError() << "\n";
        session.quit();
        return 1;
    }
    Window win;
    const Options& o = session.options();
    if (auto err = openGlWindow(win, o); !err.empty()) {
        std::cerr << "error: " << err << "\n";
        session.quit();
        return 1;
    }
    engine::render::GlRenderer renderer;
    if (auto err = renderer.init(); !err.empty()) {
        std::cerr << "error: the renderer could not start: " << err << "\n";
        session.quit();
        return 1;
    }
    engine::Application::isHeadless = false;
    engine::Audio::openDevice();
    keepLoadedLibraries();
    DesktopSource source(win.window, renderer);
    setMinimumWindowSize(win.window, o.width, o.height);
    SDL_StartTextInput();

    const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
    FrameLoop loop(session.scene(), source,
                   FrameClock::real([=] { return double(SDL_GetPerformanceCounter()) / ticksPerSecond; },
                                    [](double s) { SDL_Delay(Uint32(s * 1000.0)); }));
    loop.run();

    SDL_StopTextInput();
    session.quit();
    engine::Audio::shutdown();
    return 0;
}
