#pragma once
// A renderer that draws frames into its own pixels: the offscreen OpenGL renderer behind screenshots,
// or the null renderer when no OpenGL is available.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace engine::render {

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws a frame of the scene and its UI at width x height; "" or why it could not.
    virtual std::string renderFrame(Scene& scene, int width, int height) = 0;
    // The last frame's pixels as RGBA8, top row first; "" or why there are none.
    virtual std::string readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

// The offscreen OpenGL ES 3 renderer (EGL, surfaceless Mesa platform); when it cannot be set up, a
// null renderer whose every frame fails with the reason.
std::unique_ptr<Renderer> createOffscreenRenderer();

}  // namespace engine::render
