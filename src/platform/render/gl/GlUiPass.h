#pragma once
// The UI draw list over the frame at full resolution, one draw per batch, images uploaded once and again
// when their version changes; plain-coloured batches (image 0) draw without a texture.
#include <unordered_map>

#include "platform/render/DrawList.h"
#include "platform/render/gl/GlCommon.h"

namespace engine {
class Scene;
}

namespace engine::render::gl {

class UiPass {
  public:
    std::string init();
    ~UiPass();
    // Draws into the bound framebuffer of w x h.
    void draw(Shared& shared, Scene& scene, int w, int h);
    int batches = 0;

  private:
    GLuint texture(int id);

    struct Texture {
        GLuint id = 0;
        uint32_t version = 0;
    };
    GLuint prog_ = 0, plain_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint screen_ = -1, plainScreen_ = -1, tex_ = -1;
    size_t vboSize_ = 0, iboSize_ = 0;
    std::unordered_map<int, Texture> textures_;
    UiDrawList ui_;
};

}  // namespace engine::render::gl
