#pragma once
// The OpenGL ES 3.0 renderer shared by the window and the offscreen target: sky, lit procedural meshes
// in render-queue order with outlines, weather, bloom, then the UI draw list on top. It draws with
// whatever ES 3 context is current; meshes and images stay on the GPU between frames.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace engine::render {

class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders; "" or what went wrong. Needs a current OpenGL ES 3 context.
    std::string init();
    // Draws one frame of the scene and its UI into framebuffer `target` (0: the window) at width x height.
    void render(Scene& scene, int width, int height, uint32_t target);

    struct Stats {
        int meshDraws = 0;
        int outlineDraws = 0;
        int uiBatches = 0;
        int meshesOnGpu = 0;
    };
    const Stats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
