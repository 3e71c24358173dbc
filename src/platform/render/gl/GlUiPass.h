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
    // Builds the frame's draw list, and returns the part of a w x h frame where it differs from the list
    // drawn last: empty when it draws the same, the whole frame when its batches changed.
    PixelRect build(Scene& scene, int w, int h);
    // Draws the list built last into the bound framebuffer of w x h, only within `clip`.
    void draw(Shared& shared, int w, int h, const PixelRect& clip);
    // Marks in R8 framebuffer `mask` of w x h, within `clip`, the pixels the list drawn last draws on.
    void drawMask(Shared& shared, int w, int h, const PixelRect& clip, GLuint mask);
    int batches = 0;

  private:
    GLuint texture(int id);
    struct Program {
        GLuint id = 0;
        GLint screen = -1;
    };
    // A program for batches with an image and one for plain ones.
    struct Programs {
        Program textured, plain;
    };
    static std::string link(Programs& p, const std::string& texturedFs, const std::string& plainFs);
    // Uploads the list drawn last and draws its batches within `clip`; returns how many.
    int drawBatches(Shared& shared, int w, int h, const PixelRect& clip, const Programs& programs);
    // What an image's texture shows when drawn now: its version, 0 when it cannot be read.
    static uint32_t imageVersion(int id);

    struct Texture {
        GLuint id = 0;
        uint32_t version = 0;
    };
    Programs draw_, mask_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t vboSize_ = 0, iboSize_ = 0;
    std::unordered_map<int, Texture> textures_;
    UiDrawList ui_;
    // The list last drawn, and the versions of its batches' images then.
    UiDrawList drawn_;
    std::vector<uint32_t> drawnVersions_;
    bool drawnValid_ = false;
};

}  // namespace engine::render::gl
