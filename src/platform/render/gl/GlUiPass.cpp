/*
 * Builds the UI draw list, finds which part of the frame it changes, and draws it with one call
 * per batch. build() fills ui_ and compares it with drawn_; draw() swaps the two and draws, so the
 * list just shown becomes the next one to compare with. drawMask() draws drawn_ again with a
 * second pair of programs, so it belongs after draw(). Both go through drawBatches(), which shares
 * the vertex and index buffers and the texture cache.
 */
#include "platform/render/gl/GlUiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/render/UiHook.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

// Links both programs of a pair and stops at the first error. The sampler is set once here because
// a program keeps its uniform values; a program without uTex gives location -1, which glUniform1i
// ignores.
std::string UiPass::link(Programs& p, const std::string& texturedFs, const std::string& plainFs) {
    std::string err;
    for (auto [program, fs] : {std::pair{&p.textured, &texturedFs}, std::pair{&p.plain, &plainFs}}) {
        program->id = linkProgram(shaders::kUiVs, *fs, err);
        if (!program->id) return err;
        program->screen = glGetUniformLocation(program->id, "uScreen");
        glUseProgram(program->id);
        glUniform1i(glGetUniformLocation(program->id, "uTex"), 0);
    }
    return "";
}

std::string UiPass::init() {
    std::string err = link(draw_, shaders::kUiFs, shaders::kUiPlainFs);
    // GLSL wants the version line first, so the define that selects the textured variant goes
    // after this header.
    const std::string mask = std::string("#version 300 es\nprecision mediump float;\n");
    if (err.empty())
        err = link(mask_, mask + "#define TEXTURED\n" + shaders::kUiMaskFs, mask + shaders::kUiMaskFs);
    if (!err.empty()) return err;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this index buffer binding, so it must be made while vao_ is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);
    return "";
}

UiPass::~UiPass() {
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    for (const Programs* ps : {&draw_, &mask_})
        for (GLuint p : {ps->textured.id, ps->plain.id})
            if (p) glDeleteProgram(p);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    GLuint bufs[] = {vbo_, ibo_};
    glDeleteBuffers(2, bufs);
}

namespace {

// An image with a size and as many pixels as that size needs.
bool readable(const Image* img) {
    // glTexImage2D reads as many bytes as the size calls for, whatever the vector holds, so a
    // short buffer is refused here. A 64 x 64 image needs 4096 bytes as Coverage and 16384
    // otherwise. The casts come before the multiplication so that it is not done in int.
    if (!img || img->width <= 0 || img->height <= 0) return false;
    size_t bytes =
        size_t(img->width) * size_t(img->height) * (img->format == Image::Format::Coverage ? 1 : 4);
    return img->pixels.size() >= bytes;
}

}  // namespace

// Returns the GL texture of an image, uploading it when the stored version differs, or 0 when it
// cannot be read. An upload binds the texture on the active unit, which drawBatches() has set to
// unit 0.
GLuint UiPass::texture(int id) {
    const Image* img = ImageRegistry::get(id);
    if (!readable(img)) return 0;
    Texture& t = textures_[id];
    if (!t.id) glGenTextures(1, &t.id);
    if (t.version != img->version) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Rows are packed without padding. The default alignment of 4 would take 8 bytes for a
        // Coverage row 5 pixels wide.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (img->format == Image::Format::Coverage) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img->width, img->height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         img->pixels.data());
            // A sample reads as (1, 1, 1, coverage), so the textured shader needs no separate case
            // for one-channel images.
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

// Uses the same test as texture(), so an image that becomes readable or stops being so counts as
// changed in build().
uint32_t UiPass::imageVersion(int id) {
    const Image* img = ImageRegistry::get(id);
    return readable(img) ? img->version : 0;
}

namespace {

// The pixels a triangle may touch, with a pixel to spare.
PixelRect around(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    // Corners at x = 10.2, 15 and 20.7 give 9 to 22: floor 10 less one, ceil 21 plus one.
    auto lo = [](float p, float q, float r) { return int(std::floor(std::min({p, q, r}))) - 1; };
    auto hi = [](float p, float q, float r) { return int(std::ceil(std::max({p, q, r}))) + 1; };
    return {lo(a.x, b.x, c.x), lo(a.y, b.y, c.y), hi(a.x, b.x, c.x), hi(a.y, b.y, c.y)};
}

PixelRect rectOf(const ScissorRect& s) {
    return {s.x, s.y, s.x + std::max(s.width, 0), s.y + std::max(s.height, 0)};
}

}  // namespace

PixelRect UiPass::build(Scene& scene, int w, int h) {
    UiHook::build(scene, ui_);
    PixelRect frame = PixelRect::whole(w, h);
    const UiDrawList &now = ui_, &was = drawn_;
    // Triangles can be compared one by one only when both lists have the same batches and indices;
    // otherwise, and before the first draw, the whole frame counts as changed.
    bool sameShape = drawnValid_ && now.batches.size() == was.batches.size() &&
                     now.vertices.size() == was.vertices.size() && now.indices == was.indices;
    for (size_t i = 0; sameShape && i < now.batches.size(); ++i) {
        const UiBatch &a = now.batches[i], &b = was.batches[i];
        sameShape = a.imageId == b.imageId && a.firstIndex == b.firstIndex && a.indexCount == b.indexCount &&
                    a.scissor == b.scissor;
    }
    if (!sameShape) return frame;
    PixelRect changed;
    for (size_t i = 0; i < now.batches.size(); ++i) {
        const UiBatch& b = now.batches[i];
        bool imageChanged = b.imageId && imageVersion(b.imageId) != drawnVersions_[i];
        PixelRect inBatch;
        // Leftover indices that make no full triangle are skipped: a count of 7 visits 0 and 3 but
        // not 6.
        for (uint32_t k = b.firstIndex; k + 2 < b.firstIndex + b.indexCount; k += 3) {
            const uint32_t* t = &now.indices[k];
            // Both lists have equal indices and vertex counts here, so this one check covers the
            // reads from the old list too.
            if (t[0] >= now.vertices.size() || t[1] >= now.vertices.size() || t[2] >= now.vertices.size())
                return frame;
            bool same = !imageChanged;
            for (int v = 0; v < 3 && same; ++v)
                same = std::memcmp(&now.vertices[t[v]], &was.vertices[t[v]], sizeof(UiVertex)) == 0;
            if (same) continue;
            // The old place counts as well as the new one, or a triangle that moved would leave
            // its former pixels behind.
            inBatch.add(around(now.vertices[t[0]], now.vertices[t[1]], now.vertices[t[2]]));
            inBatch.add(around(was.vertices[t[0]], was.vertices[t[1]], was.vertices[t[2]]));
        }
        // A negative width means the batch has no scissor. The old and new scissors are equal by
        // now, so one clip serves both.
        changed.add(b.scissor.width >= 0 ? inBatch.within(rectOf(b.scissor)) : inBatch);
    }
    return changed.within(frame);
}

// Call it once per build(): the swap makes the new list drawn_ and hands the old one's storage to
// ui_ for the next build. The image versions are noted first, while the list is still in ui_.
void UiPass::draw(Shared& shared, int w, int h, const PixelRect& clip) {
    drawnVersions_.clear();
    for (const UiBatch& b : ui_.batches) drawnVersions_.push_back(b.imageId ? imageVersion(b.imageId) : 0);
    std::swap(ui_, drawn_);
    drawnValid_ = true;
    // UI alpha over the frame's: the frame stays opaque where the scene was.
    shared.state.blend(true);
    // Alpha uses a source factor of ONE: half-transparent UI over opaque gives 0.5 + 1 * 0.5 = 1,
    // where SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batches = drawBatches(shared, w, h, clip, draw_);
    shared.state.blend(false);
}

void UiPass::drawMask(Shared& shared, int w, int h, const PixelRect& clip, GLuint mask) {
    glBindFramebuffer(GL_FRAMEBUFFER, mask);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor, so marks outside `clip` survive. The test goes off again because
    // drawBatches() assumes it is off on entry.
    glEnable(GL_SCISSOR_TEST);
    clip.scissor();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    drawBatches(shared, w, h, clip, mask_);
}

int UiPass::drawBatches(Shared& shared, int w, int h, const PixelRect& clip, const Programs& programs) {
    const UiDrawList& list = drawn_;
    if (list.batches.empty() || list.vertices.empty()) return 0;
    // Uniforms belong to a program, so each of the two needs the screen size.
    for (const Program& p : {programs.plain, programs.textured}) {
        shared.state.useProgram(p.id);
        glUniform2f(p.screen, float(w), float(h));
    }
    // Must come before the index buffer is bound below, as that binding goes into whichever vertex
    // array is current.
    shared.state.bindVertexArray(vao_);
    size_t vbytes = list.vertices.size() * sizeof(UiVertex), ibytes = list.indices.size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Grows to at least double, so a slowly growing list seldom reallocates: from 1000 bytes, a
    // need of 1100 gives 2000 and a need of 5000 gives 5000. The buffer keeps its name, so the
    // attribute pointers stay valid.
    if (vbytes > vboSize_) {
        vboSize_ = std::max(vbytes, vboSize_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), list.vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (ibytes > iboSize_) {
        iboSize_ = std::max(ibytes, iboSize_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboSize_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), list.indices.data());
    glActiveTexture(GL_TEXTURE0);
    bool wholeFrame = clip == PixelRect::whole(w, h);
    PixelRect scissor;
    bool clipping = false;
    GLuint bound = 0;
    int drawn = 0;
    for (const UiBatch& b : list.batches) {
        if (b.indexCount == 0) continue;
        // The scissor test is on when the batch has its own scissor or only part of the frame is
        // drawn, and the box is set again only when it differs from the last one.
        if (b.scissor.width >= 0 || !wholeFrame) {
            PixelRect r = b.scissor.width >= 0 ? rectOf(b.scissor).within(clip) : clip;
            if (!clipping) glEnable(GL_SCISSOR_TEST);
            if (!clipping || !(r == scissor)) r.scissor();
            clipping = true;
            scissor = r;
        } else if (clipping) {
            glDisable(GL_SCISSOR_TEST);
            clipping = false;
        }
        // Image 0, and an image that cannot be read, draw in plain colour.
        GLuint t = b.imageId ? texture(b.imageId) : 0;
        shared.state.useProgram(t ? programs.textured.id : programs.plain.id);
        if (t && t != bound) glBindTexture(GL_TEXTURE_2D, bound = t);
        // The last argument is a byte offset into the index buffer: firstIndex 6 gives 24.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        ++drawn;
    }
    glDisable(GL_SCISSOR_TEST);
    return drawn;
}

}  // namespace engine::render::gl
