/*
 * Shows a game of fixed size in a window of any size and maps pointer positions back through the
 * same rectangle. follow recomputes that rectangle from the drawable, and both the mapping and
 * present read it, so it has to run after each resize. When the sizes match, present draws
 * straight into the window; otherwise it draws into an offscreen target and scales that.
 */
#include "app/WindowFit.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/render/GlRenderer.h"

FitRect FitRect::fit(int gameW, int gameH, int drawW, int drawH) {
    drawW = std::max(drawW, 1);
    drawH = std::max(drawH, 1);
    float gw = float(std::max(gameW, 1)), gh = float(std::max(gameH, 1));
    // The tighter side sets the scale: 720 x 1280 in 1920 x 1080 gives min(2.67, 0.84375), so the
    // view is 608 x 1080 at x 656, y 0.
    float scale = std::min(float(drawW) / gw, float(drawH) / gh);
    FitRect r;
    r.w = std::clamp(int(gw * scale + 0.5f), 1, drawW);
    r.h = std::clamp(int(gh * scale + 0.5f), 1, drawH);
    r.x = (drawW - r.w) / 2;
    r.y = (drawH - r.h) / 2;
    return r;
}

bool FitRect::toGame(float dx, float dy, int gameW, int gameH, engine::Vector2& out) const {
    float lx = dx - float(x), ly = dy - float(y);
    bool inside = lx >= 0 && ly >= 0 && lx < float(w) && ly < float(h);
    float gw = float(gameW), gh = float(gameH);
    // The position is clamped and written even when the point lies in a bar, so a drag that leaves
    // the picture still has a place at its edge.
    float gx = std::clamp(lx * gw / float(w), 0.0f, gw - 1);
    float gy = std::clamp(ly * gh / float(h), 0.0f, gh - 1);
    out = {gx, gh - gy};
    return inside;
}

WindowFit::WindowFit(SDL_Window* window) : window_(window) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (dw > 0 && dh > 0) {
        engine::Screen::width = dw;
        engine::Screen::height = dh;
    }
    // Runs after the screen size is set, because it fits that size into the drawable.
    follow();
}

WindowFit::~WindowFit() {
    releaseTarget();
}

void WindowFit::follow() {
    lost_ = true;
    SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
    drawW_ = std::max(drawW_, 1);
    drawH_ = std::max(drawH_, 1);
    view_ = FitRect::fit(engine::Screen::width, engine::Screen::height, drawW_, drawH_);
}

bool WindowFit::toScreen(float x, float y, engine::Vector2& out) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Window points and drawable pixels differ on high-density displays: with 800 points over 1600
    // pixels, x 100 becomes 200 before the bars are taken off.
    return view_.toGame(x * float(drawW_) / float(std::max(ww, 1)),
                        y * float(drawH_) / float(std::max(wh, 1)), engine::Screen::width,
                        engine::Screen::height, out);
}

bool WindowFit::fingerToScreen(float fx, float fy, engine::Vector2& out) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    return toScreen(fx * float(ww), fy * float(wh), out);
}

bool WindowFit::present(engine::render::GlRenderer& renderer, engine::Scene& scene) {
    int gw = engine::Screen::width, gh = engine::Screen::height;
    bool lost = lost_;
    // Cleared before drawing, so that a target created below can set it again for the next frame.
    lost_ = false;
    if (drawW_ == gw && drawH_ == gh) {
        if (lost) renderer.targetLost();
        return renderer.render(scene, gw, gh, 0);
    }
    ensureTarget(gw, gh);
    // The target keeps its picture between frames, so a lost window is filled again from it even
    // when nothing new was rendered.
    if (!renderer.render(scene, gw, gh, fbo_, true) && !lost) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawW_, drawH_);
    // A scissor left on by the renderer would limit both the clear, which paints the bars, and the
    // blit.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // GL's window origin is bottom left.
    int bottom = drawH_ - view_.y - view_.h;
    glBlitFramebuffer(0, 0, gw, gh, view_.x, bottom, view_.x + view_.w, bottom + view_.h, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void WindowFit::ensureTarget(int w, int h) {
    if (fbo_ && targetW_ == w && targetH_ == h) return;
    releaseTarget();
    lost_ = true;
    targetW_ = w;
    targetH_ = h;
    glGenRenderbuffers(2, rb_);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Zeroing the names makes a repeated call harmless. While a target exists, its GL context must
// still be current here, including on destruction.
void WindowFit::releaseTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (rb_[0]) glDeleteRenderbuffers(2, rb_);
    fbo_ = 0;
    rb_[0] = rb_[1] = 0;
}

void setMinimumWindowSize(SDL_Window* window, int startW, int startH) {
    // A game started at 800 x 600 can shrink to 320 x 480, while one started at 200 x 300 gets
    // that as its minimum.
    SDL_SetWindowMinimumSize(window, std::min(startW, 320), std::min(startH, 480));
}
