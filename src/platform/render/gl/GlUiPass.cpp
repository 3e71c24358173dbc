#include "platform/render/gl/GlUiPass.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/UiHook.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

std::string UiPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kUiVs, shaders::kUiFs, err);
    if (!prog_) return err;
    screen_ = glGetUniformLocation(prog_, "uScreen");
    tex_ = glGetUniformLocation(prog_, "uTex");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return "";
}

UiPass::~UiPass() {
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    if (prog_) glDeleteProgram(prog_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    GLuint bufs[] = {vbo_, ibo_};
    glDeleteBuffers(2, bufs);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint UiPass::texture(int id) {
    if (id == 0) return white_;
    const Image* img = ImageRegistry::get(id);
    if (!img || img->width <= 0 || img->height <= 0) return white_;
    Texture& t = textures_[id];
    if (!t.id) glGenTextures(1, &t.id);
    if (t.version != img->version) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool coverage = img->format == Image::Format::Coverage;
        size_t bytes = size_t(img->width) * size_t(img->height) * (coverage ? 1 : 4);
        if (img->pixels.size() < bytes) return white_;
        if (coverage) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img->width, img->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         img->pixels.data());
            const GLint white[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + c, white[c]);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img->pixels.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = img->version;
    }
    return t.id;
}

void UiPass::draw(Shared& shared, Scene& scene, int w, int h) {
    batches = 0;
    UiHook::build(scene, ui_);
    if (ui_.batches.empty() || ui_.vertices.empty()) return;
    shared.state.useProgram(prog_);
    glUniform2f(screen_, float(w), float(h));
    glUniform1i(tex_, 0);
    shared.state.bindVertexArray(vao_);
    size_t vbytes = ui_.vertices.size() * sizeof(UiVertex), ibytes = ui_.indices.size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vbytes > vboSize_) {
        vboSize_ = std::max(vbytes, vboSize_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), ui_.vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (ibytes > iboSize_) {
        iboSize_ = std::max(ibytes, iboSize_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), ui_.indices.data());
    shared.state.blend(true);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    ScissorRect scissor;
    bool clipping = false;
    GLuint bound = 0;
    for (const UiBatch& b : ui_.batches) {
        if (b.indexCount == 0) continue;
        if (b.scissor.width >= 0) {
            if (!clipping) glEnable(GL_SCISSOR_TEST);
            if (!clipping || !(b.scissor == scissor))
                glScissor(b.scissor.x, b.scissor.y, std::max(b.scissor.width, 0),
                          std::max(b.scissor.height, 0));
            clipping = true;
            scissor = b.scissor;
        } else if (clipping) {
            glDisable(GL_SCISSOR_TEST);
            clipping = false;
        }
        if (GLuint t = texture(b.imageId); t != bound) glBindTexture(GL_TEXTURE_2D, bound = t);
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        ++batches;
    }
    glDisable(GL_SCISSOR_TEST);
    shared.state.blend(false);
}

}  // namespace engine::render::gl
