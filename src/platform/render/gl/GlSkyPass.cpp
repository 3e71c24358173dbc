/*
 * Turns the sky's settings into a flat array of floats and decides from it how much of the sky to
 * shade again. update() compares the camera and the rounded colours with those last shaded, then
 * calls shade() for the whole sky, for one band, or not at all. shade() draws into the half-size
 * target and stretches the result into full_, which copyTo() and drawBehind() read. Both take
 * their size from full_, so init() and a first update() must come before them.
 */
#include "platform/render/gl/GlSkyPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

// Returns an empty string on success, else the link error; a program linked before the failure
// stays in its field for the destructor to delete.
std::string SkyPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kSkyFs, true), err);
    if (!prog_) return err;
    behindProg_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kSkyBehindFs, false), err);
    if (!behindProg_) return err;
    behindTex_ = glGetUniformLocation(behindProg_, "uTex");
    auto u = [&](const char* n) { return glGetUniformLocation(prog_, n); };
    // These locations fill the struct by position, so their order must match the fields of u_ in
    // the header.
    u_ = {u("uInvViewProj"), u("uCamPos"),   u("uTop"),     u("uHorizon"),   u("uGround"),
          u("uSunDir"),      u("uSunColor"), u("uMoonDir"), u("uMoonColor"), u("uCloud"),
          u("uFog"),         u("uTime"),     u("uNoise")};
    return "";
}

SkyPass::~SkyPass() {
    for (GLuint p : {prog_, behindProg_})
        if (p) glDeleteProgram(p);
}

void SkyPass::update(Shared& shared, const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos,
                     int w, int h) {
    Vector3 sun = sky.sunDirection.normalized(), moon = sky.moonDirection.normalized();
    // Clouds take the light of the sky around them and grey with rain.
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    // A brighter sky gives brighter clouds, and the floor of 0.12 keeps them from going black
    // under a dark one. With a luma of 0.5 and full rain: 0.5 * 1.4 = 0.7, times 0.6 gives 0.42.
    float cloudShade =
        Mathf::Clamp(std::max(luma(sky.topColor), luma(sky.horizonColor)) * 1.4f, 0.12f, 1.0f) *
        (1 - 0.4f * Mathf::Clamp01(sky.rain));
    Color cloud = {sky.cloudColor.r * cloudShade, sky.cloudColor.g * cloudShade,
                   sky.cloudColor.b * cloudShade, 1};
    // shade() reads this array by index: 0-2 the camera, 3-33 colours and directions, 34 the
    // clock. A value added or moved here needs the same change there and in kLook.
    const float values[] = {camPos.x, camPos.y, camPos.z, sky.topColor.r, sky.topColor.g, sky.topColor.b,
                            sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b, sky.groundColor.r,
                            sky.groundColor.g, sky.groundColor.b, sun.x, sun.y, sun.z, sky.sunColor.r,
                            sky.sunColor.g, sky.sunColor.b, sky.sunColor.a, moon.x, moon.y, moon.z,
                            sky.moonColor.r, sky.moonColor.g, sky.moonColor.b, sky.moonColor.a, cloud.r,
                            cloud.g, cloud.b, Mathf::Clamp01(sky.cloudCover), sky.fogColor.r, sky.fogColor.g,
                            sky.fogColor.b, Mathf::Clamp01(sky.fog),
                            // Clouds drift by a hundredth of their size a second: a step a second does
                            // not show.
                            std::floor(Time::time)};
    static_assert(std::size(values) == 3 + kLook);
    // Compared byte by byte below, so the struct must hold nothing but set fields.
    View view{};
    std::copy(invViewProj.data(), invViewProj.data() + 16, view.invViewProj);
    std::copy(values, values + 3, view.camPos);
    view.w = w;
    view.h = h;
    // A change smaller than a pixel's step does not redraw; the clock stays as it is.
    float look[kLook];
    for (size_t i = 0; i + 1 < kLook; ++i) look[i] = pixelStep(values[3 + i]);
    look[kLook - 1] = values[std::size(values) - 1];

    // No framebuffer means nothing has been shaded yet. A whole redraw also cancels the bands
    // still waiting, as it covers them.
    if (!full_.fbo || std::memcmp(&view, &view_, sizeof view) != 0) {
        view_ = view;
        std::copy(look, look + kLook, look_);
        staleBands_ = 0;
        ++redraws;
        shade(shared, invViewProj, values, w, h, -1);
    } else {
        // A new look in the middle of a round starts the count again at four. nextBand_ need not
        // go back to 0: from band 2 the round runs 2, 3, 0, 1 and still covers the sky.
        if (std::memcmp(look, look_, sizeof look) != 0) {
            std::copy(look, look + kLook, look_);
            staleBands_ = kBands;
        }
        if (staleBands_ > 0) {
            shade(shared, invViewProj, values, w, h, nextBand_);
            nextBand_ = (nextBand_ + 1) % kBands;
            if (--staleBands_ == 0) ++redraws;
        }
    }
}

void SkyPass::drawBehind(Shared& shared, GLuint target) {
    shared.state.useProgram(behindProg_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, full_.tex);
    glUniform1i(behindTex_, 0);
    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets a fragment at the far plane pass where the depth buffer still holds its cleared
    // value; LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    shared.fullscreen(target, full_.w, full_.h);
    // Depth clears obey this mask too, so leaving it off would stop the next one from working.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

void SkyPass::copyTo(GLuint target) const {
    blitColour(full_.fbo, full_.w, full_.h, target, full_.w, full_.h);
}

void SkyPass::shade(Shared& shared, const Matrix4x4& invViewProj, const float* v, int w, int h, int band) {
    ++version_;
    // A scene one pixel wide or high still gets a texture of at least one pixel.
    int sw = std::max(w / 2, 1), sh = std::max(h / 2, 1);
    shaded_.ensure(sw, sh);
    full_.ensure(w, h);
    // A band's rows of the full copy, and the rows of the half-size texture they filter from, with a row
    // to spare each side.
    int y0 = band < 0 ? 0 : h * band / kBands, y1 = band < 0 ? h : h * (band + 1) / kBands;
    // With h = 1080 and band 1, y0 = 270 and y1 = 540 map to rows 135 and 270 of 540, widened to
    // 134 and 271.
    int s0 = std::max(0, int(std::floor(double(y0) * sh / h)) - 1),
        s1 = std::min(sh, int(std::ceil(double(y1) * sh / h)) + 1);
    if (band >= 0) glEnable(GL_SCISSOR_TEST);
    glScissor(0, s0, sw, s1 - s0);
    shared.state.useProgram(prog_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shared.noiseTex);
    glUniform1i(u_.noise, 0);
    glUniformMatrix4fv(u_.invViewProj, 1, GL_FALSE, invViewProj.data());
    glUniform3f(u_.camPos, v[0], v[1], v[2]);
    glUniform3f(u_.top, v[3], v[4], v[5]);
    glUniform3f(u_.horizon, v[6], v[7], v[8]);
    glUniform3f(u_.ground, v[9], v[10], v[11]);
    glUniform3f(u_.sunDir, v[12], v[13], v[14]);
    glUniform4f(u_.sunColor, v[15], v[16], v[17], v[18]);
    glUniform3f(u_.moonDir, v[19], v[20], v[21]);
    glUniform4f(u_.moonColor, v[22], v[23], v[24], v[25]);
    glUniform4f(u_.cloud, v[26], v[27], v[28], v[29]);
    glUniform4f(u_.fog, v[30], v[31], v[32], v[33]);
    glUniform1f(u_.time, v[34]);
    shared.fullscreen(shaded_.fbo, sw, sh);
    // The blit filters as the whole stretch would; the scissor keeps it to the band.
    glScissor(0, y0, w, y1 - y0);
    blitColour(shaded_.fbo, sw, sh, full_.fbo, w, h);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine::render::gl
