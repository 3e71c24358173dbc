/*
 * Builds the geometry for the passes over the finished scene on the CPU, so that weather and glow
 * shade just the pixels they may touch. Rain and snow keep no particles: their quads follow from
 * the time, the amount and the frame's aspect. They stay in a vertex buffer after drawing, and
 * erasing stretches the scene over those same triangles, so it has to come before the next weather
 * draw. Bloom shrinks, thresholds and blurs the frame, then reads the result back to choose the
 * tiles to add. Each pass needs its init() to have returned an empty string before it draws.
 */
#include "platform/render/gl/GlPostPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

namespace {

// A well-mixed hash of a cell of a layer, in [0, 1).
float cellHash(int64_t x, int64_t y, uint32_t salt) {
    // The casts wrap modulo 2^32, so the negative cells left of the screen hash like the others.
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // Only the top 24 bits are kept because a float holds them exactly; all 32 could round up to
    // 1.0 and leave the range.
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// Screen space in units of the screen's height (x from 0 to the aspect, y from 0 at the bottom to 1), so
// the drops keep their shape whatever the aspect.
struct Quads {
    std::vector<float>& out;
    float aspect;
    // Corners in order around the quad, each with its place in the drop's own coordinates.
    void add(const float (&corner)[4][2], const float (&local)[4][2], float snow) {
        // Two triangles share the diagonal from corner 0 to corner 2, giving six vertices of five
        // floats. Dividing by the aspect brings x back to 0..1 before clip space: at aspect 2, x =
        // 1 is the middle of the screen and becomes 0.
        for (int i : {0, 1, 2, 0, 2, 3})
            out.insert(out.end(),
                       {corner[i][0] / aspect * 2 - 1, corner[i][1] * 2 - 1, local[i][0], local[i][1], snow});
    }
};

// Two layers of slanted streaks: cells 1/s of the height across and 1/(0.12 s) tall, sheared by four
// cells over the height, half of them (at full rain) holding a streak 0.14 cells wide and 0.6 tall.
void rainStreaks(Quads& q, float amount, double time) {
    constexpr double kScale[2] = {40, 64}, kSpeed[2] = {2.6, 2.0};
    for (int layer = 0; layer < 2; ++layer) {
        // The fall is counted in cells: the first layer's are 1/4.8 of the height tall and pass at
        // 2.6 a second, about 0.54 of the height. A cell keeps its number on the way down, and
        // with it the streak its hash gave it.
        double s = kScale[layer], tall = s * 0.12, fall = time * kSpeed[layer];
        for (int64_t cy = int64_t(std::floor(fall)) - 1; cy <= int64_t(std::floor(fall + tall)); ++cy) {
            double y0 = (double(cy) - fall) / tall, y1 = (double(cy) + 0.6 - fall) / tall;
            // The columns visited shift with the shear, four cells from bottom to top, so that
            // slanted streaks still reach both sides of the screen at each height.
            for (int64_t cx = int64_t(std::floor(y0 * 4)) - 1;
                 cx <= int64_t(std::ceil(q.aspect * s + y1 * 4)); ++cx) {
                // The hash is fixed per cell and only the threshold moves, so heavier rain adds
                // streaks without disturbing those already falling. At amount 0.4 the threshold is
                // 0.8 and about one cell in five holds a streak.
                if (cellHash(cx, cy, uint32_t(layer)) < 1 - amount * 0.5f) continue;
                // The middle lies 0.3 to 0.7 across the cell, so a streak reaching 0.07 to either
                // side stays clear of its neighbours. The other salt keeps its place independent
                // of the test above.
                double mid = double(cx) + 0.3 + 0.4 * cellHash(cx, cy, uint32_t(layer) + 7);
                auto x = [&](double dx, double y) { return float((mid + dx - y * 4) / s); };
                float corner[4][2] = {{x(-0.07, y0), float(y0)},
                                      {x(0.07, y0), float(y0)},
                                      {x(0.07, y1), float(y1)},
                                      {x(-0.07, y1), float(y1)}};
                q.add(corner, {{-0.07f, 0}, {0.07f, 0}, {0.07f, 0.6f}, {-0.07f, 0.6f}}, 0);
            }
        }
    }
}

// Two layers of round flakes swaying as they fall: cells 1/s of the height square, up to seven in ten
// holding a flake somewhere in their middle half.
void snowFlakes(Quads& q, float amount, double time) {
    constexpr double kScale[2] = {12, 20}, kSpeed[2] = {0.8, 0.55}, kRadius[2] = {0.11, 0.08};
    for (int layer = 0; layer < 2; ++layer) {
        double s = kScale[layer], fall = time * kSpeed[layer], r = kRadius[layer] / s;
        // With the offsets 7 and 14 below, snow uses salts 16, 17, 23, 24, 30 and 31, apart from
        // the rain's 0, 1, 7 and 8, so the two patterns are unrelated.
        uint32_t salt = uint32_t(layer) + 16;
        for (int64_t cy = int64_t(std::floor(fall)) - 1; cy <= int64_t(std::floor(fall + s)); ++cy)
            for (int64_t cx = -1; cx <= int64_t(std::ceil(q.aspect * s)); ++cx) {
                if (cellHash(cx, cy, salt) < 1 - amount * 0.7f) continue;
                double y = (double(cy) + 0.25 + 0.5 * cellHash(cx, cy, salt + 7) - fall) / s;
                // The height enters the phase, so flakes at different heights sway out of step.
                // The swing is at most a quarter of a cell, which can bring a flake of column -1
                // to the screen's left edge; hence that column is visited.
                double sway = std::sin(time * 0.7 + y * 9) * 0.25;
                double x = (double(cx) + 0.25 + 0.5 * cellHash(cx, cy, salt + 14) - sway) / s;
                float x0 = float(x - r), x1 = float(x + r), y0 = float(y - r), y1 = float(y + r);
                q.add({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 1);
            }
    }
}

}  // namespace

namespace {

// A fragment shader's source with its test against the UI mask.
std::string maskedSource(const char* body) {
    // The prefix defines UI_MASK, which compiles in the discard that the body keeps under #ifdef.
    return fragmentSource((std::string(shaders::kUnderUi) + body).c_str(), false);
}

}  // namespace

// Returns the link error, or an empty string on success. A uniform the program lacks gets location
// -1, as uUiMask does in the unmasked program, and GL ignores writes to that.
std::string StretchPass::link(Program& p, const char* vs, const std::string& fs) {
    std::string err;
    p.id = linkProgram(vs, fs, err);
    p.scene = glGetUniformLocation(p.id, "uScene");
    p.invSize = glGetUniformLocation(p.id, "uInvSize");
    p.uiMask = glGetUniformLocation(p.id, "uUiMask");
    return p.id ? "" : err;
}

// The second program takes the weather's vertex shader so that it reads the weather's vertex array
// and places each triangle exactly where the weather drew it.
std::string StretchPass::init() {
    std::string err = link(whole_, shaders::kFullscreenVs, fragmentSource(shaders::kStretchFs, false));
    return err.empty() ? link(triangles_, shaders::kWeatherVs, maskedSource(shaders::kStretchFs)) : err;
}

StretchPass::~StretchPass() {
    for (GLuint p : {whole_.id, triangles_.id})
        if (p) glDeleteProgram(p);
}

// The size is that of the target, not of the scene texture, since the shader turns gl_FragCoord
// into texture coordinates with it. Texture unit 0 is left active.
void StretchPass::use(Shared& shared, const Program& p, GLuint scene, int w, int h) {
    shared.state.useProgram(p.id);
    glUniform1i(p.scene, 0);
    glUniform2f(p.invSize, 1.0f / float(w), 1.0f / float(h));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene);
}

void StretchPass::draw(Shared& shared, GLuint scene, GLuint target, int w, int h) {
    use(shared, whole_, scene, w, h);
    shared.fullscreen(target, w, h);
}

// Blending is not set here, so it has to be off on entry for the scene to replace what is there;
// WeatherPass::draw() leaves it off.
void StretchPass::drawTriangles(Shared& shared, GLuint scene, GLuint uiMask, GLuint target, int w, int h,
                                GLuint vao, GLsizei vertices) {
    use(shared, triangles_, scene, w, h);
    glUniform1i(triangles_.uiMask, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, uiMask);
    // Back to unit 0, so that a later bind without a unit of its own does not replace the mask on
    // unit 1.
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    shared.state.bindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
}

std::string WeatherPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kWeatherVs, fragmentSource(shaders::kWeatherFs, false), err);
    if (!prog_) return err;
    masked_ = linkProgram(shaders::kWeatherVs, maskedSource(shaders::kWeatherFs), err);
    if (!masked_) return err;
    mask_ = glGetUniformLocation(masked_, "uUiMask");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    // The buffer must be bound before the attribute pointers are set, as each pointer records the
    // buffer bound at that moment. A vertex is 20 bytes: position at 0, shape at 8.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr GLsizei stride = 5 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    return "";
}

WeatherPass::~WeatherPass() {
    for (GLuint p : {prog_, masked_})
        if (p) glDeleteProgram(p);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

void WeatherPass::draw(Shared& shared, const SkyRenderer& sky, GLuint uiMask, GLuint target, int w, int h) {
    vertices_.clear();
    Quads q{vertices_, float(w) / float(h)};
    if (float rain = Mathf::Clamp01(sky.rain); rain > 0) rainStreaks(q, rain, Time::time);
    if (float snow = Mathf::Clamp01(sky.snow); snow > 0) snowFlakes(q, snow, Time::time);
    // Set before the early return, so that after a frame without weather the count is 0 and
    // erase() does nothing.
    drawn_ = GLsizei(vertices_.size() / 5);
    if (vertices_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    shared.state.useProgram(uiMask ? masked_ : prog_);
    if (uiMask) {
        glUniform1i(mask_, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, uiMask);
    }
    shared.state.bindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Replaces the whole store, whose size changes with the weather. The contents must then stay
    // untouched until erase() has used them.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    shared.state.blend(true);
    // The shader's colour is already multiplied by its alpha, so the source factor is one;
    // GL_SRC_ALPHA would darken the drops twice.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, drawn_);
    shared.state.blend(false);
}

void WeatherPass::erase(Shared& shared, StretchPass& stretch, GLuint scene, GLuint uiMask, GLuint target,
                        int w, int h) {
    // The count is kept, so erasing again before the next draw covers the same triangles.
    if (drawn_ > 0) stretch.drawTriangles(shared, scene, uiMask, target, w, h, vao_, drawn_);
}

std::string BloomPass::init() {
    std::string err;
    bright_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kBrightFs, false), err);
    if (!bright_) return err;
    blur_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kBlurFs, false), err);
    if (!blur_) return err;
    glow_ = linkProgram(shaders::kGlowVs, fragmentSource(shaders::kGlowFs, false), err);
    if (!glow_) return err;
    brightTex_ = glGetUniformLocation(bright_, "uTex");
    brightTexel_ = glGetUniformLocation(bright_, "uTexel");
    threshold_ = glGetUniformLocation(bright_, "uThreshold");
    blurTex_ = glGetUniformLocation(blur_, "uTex");
    blurStep_ = glGetUniformLocation(blur_, "uStep");
    glowTex_ = glGetUniformLocation(glow_, "uTex");
    intensity_ = glGetUniformLocation(glow_, "uIntensity");
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return "";
}

BloomPass::~BloomPass() {
    for (GLuint p : {bright_, blur_, glow_})
        if (p) glDeleteProgram(p);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

// Works on a copy because a shader must not sample the texture it is drawing into. The result of
// the blur ends up in a_, which both the readback and the final add use.
void BloomPass::draw(Shared& shared, const BloomVolume& v, GLuint target, int w, int h) {
    int bw = std::max(w / 4, 1), bh = std::max(h / 4, 1);
    src_.ensure(bw, bh);
    a_.ensure(bw, bh);
    b_.ensure(bw, bh);
    blitColour(target, w, h, src_.fbo, bw, bh);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src_.tex);
    shared.state.useProgram(bright_);
    glUniform1i(brightTex_, 0);
    // Half a texel puts the bright pass's four taps on the corners of the source texel.
    glUniform2f(brightTexel_, 0.5f / float(bw), 0.5f / float(bh));
    // The shader rescales what exceeds the threshold by 1 - threshold, which this keeps at 0.01 or
    // more. At threshold 0.8 a pixel of brightness 0.9 keeps half its colour.
    glUniform1f(threshold_, Mathf::Clamp(v.threshold, 0.0f, 0.99f));
    shared.fullscreen(a_.fbo, bw, bh);
    shared.state.useProgram(blur_);
    glUniform1i(blurTex_, 0);
    // The blur is split into a horizontal pass from a_ to b_ and a vertical one back, so neither
    // reads the texture it writes.
    glBindTexture(GL_TEXTURE_2D, a_.tex);
    glUniform2f(blurStep_, 1.0f / float(bw), 0);
    shared.fullscreen(b_.fbo, bw, bh);
    glBindTexture(GL_TEXTURE_2D, b_.tex);
    glUniform2f(blurStep_, 0, 1.0f / float(bh));
    shared.fullscreen(a_.fbo, bw, bh);

    // Adding the glow costs a texture read per pixel of the frame, the dearest step of a software
    // rasteriser's, while at night little but the lamps and the moon glows. So the small glow is read
    // back and only the tiles of the frame it reaches get the add.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, a_.fbo);
    pixels_.resize(size_t(bw) * size_t(bh) * 4);
    // Rows must come back without padding, as the loop below takes each to be bw * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    constexpr int kTile = 8;  // glow texels a side
    // Rounds up, so a partial tile at the edge counts: a frame 1080 high gives 270 texels and 34
    // rows, the last only 6 texels high.
    int tw = (bw + kTile - 1) / kTile, th = (bh + kTile - 1) / kTile;
    lit_.assign(size_t(tw) * size_t(th), 0);
    for (int y = 0; y < bh; ++y) {
        const uint8_t* p = &pixels_[size_t(y) * size_t(bw) * 4];
        // Alpha is left out of the test because the blur writes it as 1 everywhere.
        for (int x = 0; x < bw; ++x, p += 4)
            if (p[0] | p[1] | p[2]) lit_[size_t(y / kTile) * size_t(tw) + size_t(x / kTile)] = 1;
    }
    // Filtering reaches half a texel past a tile's edge, so a tile beside a lit one is drawn too; each
    // row's drawn tiles go as runs.
    auto drawn = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int tx = x + dx, ty = y + dy;
                if (tx >= 0 && ty >= 0 && tx < tw && ty < th && lit_[size_t(ty) * size_t(tw) + size_t(tx)])
                    return true;
            }
        return false;
    };
    quads_.clear();
    // The clamp trims a partial last tile to the frame: 272 of 270 texels becomes 1. Row 0 of the
    // readback is the bottom one, as in clip space, so y needs no flip.
    auto ndc = [](int texel, int size) { return std::min(float(texel) / float(size), 1.0f) * 2 - 1; };
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw;) {
            if (!drawn(x, y)) {
                ++x;
                continue;
            }
            // A run of tiles 2 to 4 becomes one quad from texel 16 to 40. Quads may touch but must
            // not overlap, since the add would count the glow twice there.
            int x0 = x;
            while (x < tw && drawn(x, y)) ++x;
            float l = ndc(x0 * kTile, bw), r = ndc(x * kTile, bw), b = ndc(y * kTile, bh),
                  t = ndc((y + 1) * kTile, bh);
            quads_.insert(quads_.end(), {l, b, r, b, r, t, l, b, r, t, l, t});
        }
    // Nothing glows, so the frame stays as it is; the read framebuffer is left on a_.
    if (quads_.empty()) return;

    shared.state.useProgram(glow_);
    glUniform1i(glowTex_, 0);
    glUniform1f(intensity_, std::max(v.intensity, 0.0f));
    glBindTexture(GL_TEXTURE_2D, a_.tex);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    shared.state.bindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(float)), quads_.data(), GL_STREAM_DRAW);
    shared.state.blend(true);
    // A plain sum; the glow shader outputs alpha 0, so the target's alpha does not change.
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads_.size() / 2));
    shared.state.blend(false);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace engine::render::gl
