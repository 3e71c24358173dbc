#include "app/OutsideClose.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {
::Window watched = 0;
Display* display = nullptr;
bool windowGone = false;
XErrorHandler previousHandler = nullptr;

int onXError(Display* d, XErrorEvent* error) {
    if (watched && error->resourceid == watched) {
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
