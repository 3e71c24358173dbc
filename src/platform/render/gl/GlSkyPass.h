#pragma once
// The sky, shaded into a texture of half the scene's resolution and shaded again only when what it shows
// moves: the camera, its colours beyond what a pixel can show, or the clouds' drift (once a second).
// Each redraw is stretched into a copy of the scene's size, so that a frame starts from a plain copy of
// it (a software rasteriser copies far faster than it filters). A camera move redraws the whole sky at
// once; the slow moves of colours and clouds redraw it a band a frame, so no one frame pays for all of it.
#include <cstddef>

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
    // Shades the sky (or a band of it) when what it shows has moved.
    void update(Shared& shared, const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos, int w,
                int h);
    // Copies the sky as last shaded into framebuffer `target` of the size update() was given.
    void copyTo(GLuint target) const;
    // Draws it at the far plane of `target` (bound with its depth), so only where nothing nearer was drawn.
    void drawBehind(Shared& shared, GLuint target);
    // Counts every shading, whole or a band: equal from one frame to the next, the sky is unchanged.
    unsigned version() const { return version_; }
    int redraws = 0;  // whole redraws since start, for tests and benchmarks

  private:
    static constexpr int kBands = 4;
    static constexpr size_t kLook = 32;  // values of the colours and the clouds' clock
    struct View {
        float invViewProj[16];
        float camPos[3];
        int w, h;
    };
    // Shades band `band` of kBands, or all of them when band is -1.
    void shade(Shared& shared, const Matrix4x4& invViewProj, const float* values, int w, int h, int band);

    GLuint prog_ = 0, behindProg_ = 0;
    GLint behindTex_ = -1;
    struct {
        GLint invViewProj, camPos, top, horizon, ground, sunDir, sunColor, moonDir, moonColor, cloud, fog,
            time, noise;
    } u_{};
    Target shaded_, full_;
    View view_{};
    float look_[kLook] = {};  // as last shaded
    int nextBand_ = 0, staleBands_ = 0;
    unsigned version_ = 0;
};

}  // namespace engine::render::gl
