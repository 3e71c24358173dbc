#pragma once
// Stands in when there is no OpenGL: draws nothing, and says why whenever a frame is asked for.
#include "platform/render/Renderer.h"

namespace engine::render {

class NullRenderer : public Renderer {
  public:
    explicit NullRenderer(std::string reason) : reason_(std::move(reason)) {}
    std::string renderFrame(Scene&, int, int) override { return reason_; }
    std::string readPixels(std::vector<uint8_t>&, int&, int&) override { return reason_; }

  private:
    std::string reason_;
};

}  // namespace engine::render
