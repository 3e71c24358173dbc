#pragma once
// The passes over the finished scene: rain and snow as streaks and flakes drawn straight into it, bloom
// at a quarter of its resolution.
#include <cstdint>
#include <vector>

#include "platform/render/gl/GlCommon.h"

namespace engine {
class BloomVolume;
class SkyRenderer;
}  // namespace engine

namespace engine::render::gl {

class WeatherPass {
  public:
    std::string init();
    ~WeatherPass();
    // Blends rain and snow over framebuffer `target` of w x h.
    void draw(Shared& shared, const SkyRenderer& sky, GLuint target, int w, int h);

  private:
    GLuint prog_ = 0, vao_ = 0, vbo_ = 0;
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
