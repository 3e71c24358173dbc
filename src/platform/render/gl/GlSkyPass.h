#pragma once
// The sky, shaded into a texture of half the scene's resolution and shaded again only when what it shows
// moves: the camera, its colours beyond what a pixel can show, or the clouds' drift (once a second).
// Each frame it is stretched over the pixels the opaque meshes left uncovered.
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
    // Shades the sky texture when needed; binds no framebuffer back.
    void prepare(Shared& shared, const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos, int w,
                 int h);
    // Draws the prepared sky at the far plane into the bound framebuffer.
    void fill(Shared& shared);
    int redraws = 0;  // since start, for tests and benchmarks

  private:
    GLuint prog_ = 0, copy_ = 0;
    struct {
        GLint invViewProj, camPos, top, horizon, ground, sunDir, sunColor, moonDir, moonColor, cloud, fog,
            time, noise;
    } u_{};
    GLint copyTex_ = -1;
    Target target_;
    struct Key {
        float invViewProj[16];
        float values[35];
        int w, h;
    } key_{};
};

}  // namespace engine::render::gl
