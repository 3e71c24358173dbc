#pragma once
// A window destroyed from outside (a window manager's kill, xdotool windowclose) ends the game like a
// close request. X reports requests on the vanished window as errors, which would otherwise end the
// process at once; the graphics driver's questions about its size get zeros (XGetGeometry, in the .cpp).
struct SDL_Window;
union SDL_Event;

class OutsideClose {
  public:
    explicit OutsideClose(SDL_Window* window);
    OutsideClose(const OutsideClose&) = delete;
    OutsideClose& operator=(const OutsideClose&) = delete;

    // Whether the window is gone, seen by this event or by an error about it.
    bool gone(const SDL_Event& e) const;
    bool gone() const;
    // After the window was destroyed: takes X's answers now, while errors about the window are still
    // ours to ignore (the display's close would hand them to the default handler, which exits).
    static void settle();
};
