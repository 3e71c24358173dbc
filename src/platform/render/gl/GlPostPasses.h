#pragma once
// The passes over the finished scene: bloom at a quarter of its resolution, the scene's stretch over the
// frame, and rain and snow as streaks and flakes over that, behind the UI.
#include <cstdint>
#include <vector>

#include "platform/render/gl/GlCommon.h"

namespace engine {
class BloomVolume;
class SkyRenderer;
}  // namespace engine

namespace engine::render::gl {

// The scene buffer stretched over the frame.
class StretchPass {
  public:
    std::string init();
    ~StretchPass();
    // Stretches texture `scene` over framebuffer `target` of w x h, within the scissor when it is on.
    void draw(Shared& shared, GLuint scene, GLuint target, int w, int h);
    // The same over the first `vertices` of vertex array `vao` only (triangles in clip space at location
    // 0), and not where R8 texture `uiMask` is set.
    void drawTriangles(Shared& shared, GLuint scene, GLuint uiMask, GLuint target, int w, int h, GLuint vao,
                       GLsizei vertices);

  private:
    struct Program {
        GLuint id = 0;
        GLint scene = -1, invSize = -1, uiMask = -1;
    };
    std::string link(Program& p, const char* vs, const std::string& fs);
    void use(Shared& shared, const Program& p, GLuint scene, int w, int h);
    Program whole_, triangles_;
};

// Each streak and flake is a small quad, so the pass costs the pixels the weather covers rather than the
// whole frame's. Given a UI mask, nothing falls where it is set: the UI stays in front though drawn
// before, and the flakes of a frame can be erased by stretching the scene over them again.
class WeatherPass {
  public:
    std::string init();
    ~WeatherPass();
    // Blends rain and snow over framebuffer `target` of w x h; not where R8 texture `uiMask` is set, unless
    // that is 0.
    void draw(Shared& shared, const SkyRenderer& sky, GLuint uiMask, GLuint target, int w, int h);
    // Draws the scene over the streaks and flakes last drawn into `target` with `uiMask`, so they are gone.
    void erase(Shared& shared, StretchPass& stretch, GLuint scene, GLuint uiMask, GLuint target, int w,
               int h);

  private:
    GLuint prog_ = 0, masked_ = 0, vao_ = 0, vbo_ = 0;
    GLint mask_ = -1;
    GLsizei drawn_ = 0;  // vertices of the last draw, still in the buffer
    std::vector<float> vertices_;
};

class BloomPass {
  public:
    std::string init();
    ~BloomPass();
    // The frame shrunk by a filtered blit, its bright parts kept and blurred, then added back over it
    // where the glow reaches.
    void draw(Shared& shared, const BloomVolume& v, GLuint target, int w, int h);

  private:
    GLuint bright_ = 0, blur_ = 0, glow_ = 0, vao_ = 0, vbo_ = 0;
    GLint brightTex_ = -1, brightTexel_ = -1, threshold_ = -1, blurTex_ = -1, blurStep_ = -1, glowTex_ = -1,
          intensity_ = -1;
    Target src_, a_, b_;
    std::vector<uint8_t> pixels_;
    std::vector<char> lit_;
    std::vector<float> quads_;
};

}  // namespace engine::render::gl
