#pragma once
// The sky, shaded into a texture of half the scene's resolution and shaded again only when what it shows
// moves: the camera, its colours beyond what a pixel can show, or the clouds' drift (once a second).
// Each redraw is stretched once into a copy of the scene's size, so that a frame starts from a plain
// copy of it (a software rasteriser copies far faster than it filters).
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"
#include "platform/render/gl/GlCommon.h"

namespace engine {
class SkyRenderer;
}

namespace engine::render::gl {

class SkyPass {
  public:
    std::string init();
    ~SkyPass();
    // Shades the sky when needed, then copies it into framebuffer `target` of w x h.
    void draw(Shared& shared, const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos,
              GLuint target, int w, int h);
    int redraws = 0;  // since start, for tests and benchmarks

  private:
    struct Key {
        float invViewProj[16];
        float values[35];
        int w, h;
    };
    void shade(Shared& shared, const Key& key, const Matrix4x4& invViewProj, const float* values, int w,
               int h);

    GLuint prog_ = 0;
    struct {
        GLint invViewProj, camPos, top, horizon, ground, sunDir, sunColor, moonDir, moonColor, cloud, fog,
            time, noise;
    } u_{};
    Target shaded_, full_;
    Key key_{};
};

}  // namespace engine::render::gl
