#include "platform/render/gl/GlSkyPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

std::string SkyPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kSkyFs, true), err);
    if (!prog_) return err;
    copy_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kCopyFs, false), err);
    if (!copy_) return err;
    auto u = [&](const char* n) { return glGetUniformLocation(prog_, n); };
    u_ = {u("uInvViewProj"), u("uCamPos"),   u("uTop"),     u("uHorizon"),   u("uGround"),
          u("uSunDir"),      u("uSunColor"), u("uMoonDir"), u("uMoonColor"), u("uCloud"),
          u("uFog"),         u("uTime"),     u("uNoise")};
    copyTex_ = glGetUniformLocation(copy_, "uTex");
    return "";
}

SkyPass::~SkyPass() {
    if (prog_) glDeleteProgram(prog_);
    if (copy_) glDeleteProgram(copy_);
}

void SkyPass::prepare(Shared& shared, const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos,
                      int w, int h) {
    int sw = std::max(w / 2, 1), sh = std::max(h / 2, 1);
    Key key{};
    std::copy(invViewProj.data(), invViewProj.data() + 16, key.invViewProj);
    Vector3 sun = sky.sunDirection.normalized(), moon = sky.moonDirection.normalized();
    // Clouds take the light of the sky around them and grey with rain.
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    float shade = Mathf::Clamp(std::max(luma(sky.topColor), luma(sky.horizonColor)) * 1.4f, 0.12f, 1.0f) *
                  (1 - 0.4f * Mathf::Clamp01(sky.rain));
    Color cloud = {sky.cloudColor.r * shade, sky.cloudColor.g * shade, sky.cloudColor.b * shade, 1};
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
    static_assert(sizeof values == sizeof key.values);
    // A change smaller than a pixel's step does not redraw; the clock stays as it is.
    for (size_t i = 0; i + 1 < std::size(values); ++i) key.values[i] = std::round(values[i] * 512) / 512;
    key.values[std::size(values) - 1] = values[std::size(values) - 1];
    key.w = sw;
    key.h = sh;
    if (target_.fbo && std::memcmp(&key, &key_, sizeof key) == 0) return;
    key_ = key;
    ++redraws;
    target_.ensure(sw, sh);
    shared.state.useProgram(prog_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shared.noiseTex);
    glUniform1i(u_.noise, 0);
    glUniformMatrix4fv(u_.invViewProj, 1, GL_FALSE, invViewProj.data());
    const float* v = values;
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
    shared.fullscreen(target_.fbo, sw, sh);
}

void SkyPass::fill(Shared& shared) {
    if (!target_.fbo) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.tex);
    shared.state.useProgram(copy_);
    glUniform1i(copyTex_, 0);
    shared.state.bindVertexArray(shared.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

}  // namespace engine::render::gl
