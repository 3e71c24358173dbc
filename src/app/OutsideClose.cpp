#include "app/OutsideClose.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace {
::Window watched = 0;
Display* display = nullptr;
bool windowGone = false;
XErrorHandler previousHandler = nullptr;

int onXError(Display* d, XErrorEvent* error) {
    // Once the window is gone, a missing window or drawable is one that went with it: SDL, for one, asks
    // for the window's parent and then uses the parent it never got.
    bool followsFromTheWindow =
        windowGone && (error->error_code == BadWindow || error->error_code == BadDrawable);
    if (watched && (error->resourceid == watched || followsFromTheWindow)) {
        windowGone = true;
        return 0;
    }
    return previousHandler ? previousHandler(d, error) : 0;
}
}  // namespace

OutsideClose::OutsideClose(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    display = info.info.x11.display;
    windowGone = false;
    // Stays installed past this object: closing a window that is already gone reports errors too.
    XErrorHandler before = XSetErrorHandler(&onXError);
    if (before != &onXError) previousHandler = before;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool OutsideClose::gone(const SDL_Event& e) const {
    if (e.type == SDL_SYSWMEVENT && e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == watched) windowGone = true;
    }
    return windowGone;
}

bool OutsideClose::gone() const {
    return windowGone;
}

void OutsideClose::settle() {
    if (display) XSync(display, False);
}

// Mesa's GLX software path asks X for its window's size every frame and uses the answer even when the
// request failed, as it does once the window is destroyed from outside: sizes it never set, then
// drawing out of bounds. The game exports this XGetGeometry in place of Xlib's, and answers a failed
// request with zeros, as Mesa's EGL path reads one.
extern "C" Status XGetGeometry(Display* d, Drawable drawable, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth) {
    using Real =
        Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static const Real real = [] {
        void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return xlib ? reinterpret_cast<Real>(dlsym(xlib, "XGetGeometry")) : nullptr;
    }();
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
    return real ? real(d, drawable, root, x, y, width, height, border, depth) : 0;
}
