#pragma once
// What the renderer's passes share: program building, offscreen targets, and a record of the GL state
// they switch often, so a value already set is not sent again.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine::render::gl {

// Links a program from vertex and fragment sources; 0 and `err` set when either fails.
GLuint linkProgram(const std::string& vs, const std::string& fs, std::string& err);
// A fragment shader's full source: version, precision and, when asked, the noise helpers, then `body`.
std::string fragmentSource(const char* body, bool noise);

// Drops the machine code of a shader compiler linked into the graphics driver (Mesa's software
// rasteriser links LLVM) from this process's memory. Its load-time set-up runs through most of that
// code once; later only shader compiles need parts of it, faulted back in from the page cache then.
void releaseCompilerCode();

// Copies the colour of framebuffer `from` (fw x fh) over framebuffer `to` (tw x th): a plain copy at
// the same size, filtered when stretched or shrunk.
void blitColour(GLuint from, int fw, int fh, GLuint to, int tw, int th);

// A colour or light value rounded to 1/512: a change smaller than that does not show in an 8-bit pixel,
// so the passes that keep what they drew compare values in these steps.
inline float pixelStep(float v) {
    return std::round(v * 512) / 512;
}

// Framebuffer pixels [x0, x1) x [y0, y1), origin bottom left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static PixelRect whole(int w, int h) { return {0, 0, w, h}; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
    // Grows to cover `r` too.
    void add(const PixelRect& r) {
        if (r.empty()) return;
        if (empty()) {
            *this = r;
            return;
        }
        x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
    }
    PixelRect within(const PixelRect& r) const {
        return {std::max(x0, r.x0), std::max(y0, r.y0), std::min(x1, r.x1), std::min(y1, r.y1)};
    }
    // Restricts drawing to this rectangle.
    void scissor() const { glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)); }
};

enum class Depth { None, DepthStencil };
enum class Format { Rgba8, R8 };

// A colour texture, optionally with a depth and stencil buffer, rendered into through its framebuffer.
struct Target {
    GLuint fbo = 0, tex = 0, depth = 0;
    int w = 0, h = 0;
    // Allocates the buffers at this size unless they have it; true when it did, and they hold nothing yet.
    bool ensure(int width, int height, Depth withDepth = Depth::None, Format format = Format::Rgba8);
    void release();
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() { release(); }
};

class StateCache {
  public:
    // Forgets what it knows, for the start of a frame (someone else may have used the context).
    void reset() { *this = StateCache{}; }
    void useProgram(GLuint p) {
        if (p != program_) glUseProgram(program_ = p);
    }
    void bindVertexArray(GLuint v) {
        if (v != vao_) glBindVertexArray(vao_ = v);
    }
    void frontFace(GLenum f) {
        if (f != frontFace_) glFrontFace(frontFace_ = f);
    }
    void cullFace(GLenum f) {
        if (f != cullFace_) glCullFace(cullFace_ = f);
    }
    void blend(bool on) {
        if (on == blend_ && known_) return;
        on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        blend_ = on;
        known_ = true;
    }

  private:
    GLuint program_ = ~0u, vao_ = ~0u;
    GLenum frontFace_ = 0, cullFace_ = 0;
    bool blend_ = false, known_ = false;
};

// The noise texture the sky's clouds sample, and the empty vertex array full-screen triangles use.
struct Shared {
    GLuint noiseTex = 0;
    GLuint emptyVao = 0;
    StateCache state;
    std::string init();
    ~Shared();
    // Draws the full-screen triangle with the current program into `fbo` at w x h.
    void fullscreen(GLuint fbo, int w, int h);
};

}  // namespace engine::render::gl
