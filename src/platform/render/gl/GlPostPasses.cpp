#include "platform/render/gl/GlPostPasses.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

std::string WeatherPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kWeatherFs, true), err);
    if (!prog_) return err;
    overlay_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kOverlayFs, false), err);
    if (!overlay_) return err;
    screen_ = glGetUniformLocation(prog_, "uScreen");
    time_ = glGetUniformLocation(prog_, "uTime");
    rain_ = glGetUniformLocation(prog_, "uRain");
    snow_ = glGetUniformLocation(prog_, "uSnow");
    overlayTex_ = glGetUniformLocation(overlay_, "uTex");
    return "";
}

WeatherPass::~WeatherPass() {
    if (prog_) glDeleteProgram(prog_);
    if (overlay_) glDeleteProgram(overlay_);
}

void WeatherPass::draw(Shared& shared, const SkyRenderer& sky, GLuint target, int w, int h) {
    int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
    layer_.ensure(hw, hh);
    glBindFramebuffer(GL_FRAMEBUFFER, layer_.fbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    shared.state.useProgram(prog_);
    glUniform2f(screen_, float(hw), float(hh));
    glUniform1f(time_, Time::time);
    glUniform1f(rain_, Mathf::Clamp01(sky.rain));
    glUniform1f(snow_, Mathf::Clamp01(sky.snow));
    shared.fullscreen(layer_.fbo, hw, hh);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layer_.tex);
    shared.state.useProgram(overlay_);
    glUniform1i(overlayTex_, 0);
    shared.state.blend(true);
    // Premultiplied, so filtering the half-resolution layer leaves no dark fringes.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shared.fullscreen(target, w, h);
    shared.state.blend(false);
}

std::string BloomPass::init() {
    std::string err;
    bright_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kBrightFs, false), err);
    if (!bright_) return err;
    blur_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kBlurFs, false), err);
    if (!blur_) return err;
    glow_ = linkProgram(shaders::kFullscreenVs, fragmentSource(shaders::kGlowFs, false), err);
    if (!glow_) return err;
    brightTex_ = glGetUniformLocation(bright_, "uTex");
    brightTexel_ = glGetUniformLocation(bright_, "uTexel");
    threshold_ = glGetUniformLocation(bright_, "uThreshold");
    blurTex_ = glGetUniformLocation(blur_, "uTex");
    blurStep_ = glGetUniformLocation(blur_, "uStep");
    glowTex_ = glGetUniformLocation(glow_, "uTex");
    intensity_ = glGetUniformLocation(glow_, "uIntensity");
    return "";
}

BloomPass::~BloomPass() {
    for (GLuint p : {bright_, blur_, glow_})
        if (p) glDeleteProgram(p);
}

void BloomPass::draw(Shared& shared, const BloomVolume& v, GLuint target, int w, int h) {
    int bw = std::max(w / 4, 1), bh = std::max(h / 4, 1);
    src_.ensure(bw, bh);
    a_.ensure(bw, bh);
    b_.ensure(bw, bh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, src_.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, src_.tex);
    shared.state.useProgram(bright_);
    glUniform1i(brightTex_, 0);
    glUniform2f(brightTexel_, 0.5f / float(bw), 0.5f / float(bh));
    glUniform1f(threshold_, Mathf::Clamp(v.threshold, 0.0f, 0.99f));
    shared.fullscreen(a_.fbo, bw, bh);
    shared.state.useProgram(blur_);
    glUniform1i(blurTex_, 0);
    glBindTexture(GL_TEXTURE_2D, a_.tex);
    glUniform2f(blurStep_, 1.0f / float(bw), 0);
    shared.fullscreen(b_.fbo, bw, bh);
    glBindTexture(GL_TEXTURE_2D, b_.tex);
    glUniform2f(blurStep_, 0, 1.0f / float(bh));
    shared.fullscreen(a_.fbo, bw, bh);

    shared.state.useProgram(glow_);
    glUniform1i(glowTex_, 0);
    glUniform1f(intensity_, std::max(v.intensity, 0.0f));
    glBindTexture(GL_TEXTURE_2D, a_.tex);
    shared.state.blend(true);
    glBlendFunc(GL_ONE, GL_ONE);
    shared.fullscreen(target, w, h);
    shared.state.blend(false);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace engine::render::gl
