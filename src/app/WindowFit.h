#pragma once
// The game keeps the screen size it started with, so a resized window leaves its layout as it was laid
// out: a window of another size shows the game scaled to fit, centred between black bars, and pointer
// positions are mapped back into the game's screen.
#include <cstdint>

#include "platform/math/Vector.h"

struct SDL_Window;
namespace engine {
class Scene;
namespace render {
class GlRenderer;
}
}  // namespace engine

// Where a game of gameW x gameH pixels sits, scaled to fit, in a drawable of drawW x drawH pixels
// (origin top left).
struct FitRect {
    int x = 0, y = 0, w = 1, h = 1;
    static FitRect fit(int gameW, int gameH, int drawW, int drawH);
    // A drawable point (origin top left) to game pixels (origin bottom left); false when the point lies
    // in a bar, where it is clamped to the game's edge.
    bool toGame(float dx, float dy, int gameW, int gameH, engine::Vector2& out) const;
};

class WindowFit {
  public:
    // Takes the window's drawable size as the game's screen size.
    explicit WindowFit(SDL_Window* window);
    ~WindowFit();
    WindowFit(const WindowFit&) = delete;
    WindowFit& operator=(const WindowFit&) = delete;

    // After the window changed size.
    void follow();
    // Window coordinates (in window points) to screen pixels; false in a bar.
    bool toScreen(float x, float y, engine::Vector2& out) const;
    // A touch position, given as fractions of the window.
    bool fingerToScreen(float fx, float fy, engine::Vector2& out) const;
    // Draws a frame: straight into the window at the size the game started with, otherwise into a
    // target of that size that is then scaled into the window between the bars. False when the window
    // already shows this frame and needs no swap.
    bool present(engine::render::GlRenderer& renderer, engine::Scene& scene);
    // The window's picture is gone (uncovered, shown again): the next frame goes to it whole.
    void lost() { lost_ = true; }

  private:
    void ensureTarget(int w, int h);
    void releaseTarget();

    SDL_Window* window_;
    int drawW_ = 1, drawH_ = 1;
    FitRect view_;
    uint32_t fbo_ = 0;
    uint32_t rb_[2] = {0, 0};
    int targetW_ = 0, targetH_ = 0;
    bool lost_ = true;
};

// Smaller than this the game's texts cannot be read; a game started smaller keeps its own size.
void setMinimumWindowSize(SDL_Window* window, int startW, int startH);
