#pragma once
// The OpenGL ES 3.0 renderer shared by the window and the offscreen target. The 3D scene (sky, lit
// procedural meshes in render-queue order with outlines, weather, bloom) is drawn into a buffer of its
// own at the render scale and stretched over the frame; the UI draw list then goes on top at full
// resolution, so text stays sharp. It draws with whatever ES 3 context is current; meshes and images
// stay on the GPU between frames. While the sky and the meshes show what they showed the frame before
// (a board waiting for a tap), the scene buffer keeps them and they are not drawn again; while only the
// sky changes, it is drawn again behind the kept meshes.
//
// The render scale is the setting "renderScale" (0.25 to 1). Unset, it is 1, except on a software
// rasteriser, where the scene gets about as many pixels as a 540x1170 frame.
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
    // The target needs no depth buffer.
    void render(Scene& scene, int width, int height, uint32_t target);

    struct Stats {
        int meshDraws = 0;
        int outlineDraws = 0;
        int uiBatches = 0;
        int meshesOnGpu = 0;
        int sceneWidth = 0, sceneHeight = 0;  // the 3D scene's buffer
        int skyRedraws = 0;                   // since start
        bool sceneKept = false;               // sky and meshes unchanged, not drawn again
    };
    const Stats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
