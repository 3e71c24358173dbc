#pragma once
// The OpenGL ES 3.0 renderer shared by the window and the offscreen target. The 3D scene (sky, lit
// procedural meshes in render-queue order with outlines, bloom) is drawn into a buffer of its own at the
// render scale and stretched over the frame; rain and snow fall over that at the frame's resolution, and
// the UI draw list goes on top at full resolution, so text stays sharp. It draws with whatever ES 3
// context is current; meshes and images stay on the GPU between frames. While the sky and the meshes
// show what they showed the frame before (a board waiting for a tap), the scene buffer keeps them and
// they are not drawn again; while only the sky changes, it is drawn again behind the kept meshes.
// Likewise a frame whose scene and UI are as they were is not drawn at all. On a target that keeps its
// pixels, a frame whose UI changed in part is drawn again only there, and the weather's last streaks and
// flakes are erased by stretching the scene over them again: there the weather falls only where the UI
// draws nothing.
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
    // Draws one frame of the scene and its UI into framebuffer `target` (0: the window) at width x height,
    // unless it would look as the frame last drawn there does: then it draws nothing and returns false
    // (a window's picture then needs no swap). A target that keeps its pixels between frames (one of
    // the caller's framebuffers, not the window's back buffer) gets only the part that changed drawn
    // again. The target needs no depth buffer.
    bool render(Scene& scene, int width, int height, uint32_t target, bool targetKeeps = false);
    // The target's pixels are gone (a new framebuffer, a window uncovered or resized): the next frame is
    // drawn whole.
    void targetLost();

    struct Stats {
        int meshDraws = 0;
        int outlineDraws = 0;
        int uiBatches = 0;
        int meshesOnGpu = 0;
        int sceneWidth = 0, sceneHeight = 0;  // the 3D scene's buffer
        int skyRedraws = 0;                   // since start
        bool sceneKept = false;               // sky and meshes unchanged, not drawn again
        long long drawnPixels = 0;            // of the target: 0 when the frame was as the last one
    };
    const Stats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
