#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Scene.h"
#include "platform/math/Camera.h"
#include "platform/math/Mathf.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlCommon.h"
#include "platform/render/gl/GlMeshPass.h"
#include "platform/render/gl/GlPostPasses.h"
#include "platform/render/gl/GlSkyPass.h"
#include "platform/render/gl/GlUiPass.h"

namespace engine::render {

namespace {

// A software rasteriser keeps its frame rate with about this many scene pixels.
constexpr double kSoftwarePixels = 540.0 * 1170.0;

bool softwareRasteriser() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader"})
        if (std::strstr(name, soft)) return true;
    return false;
}

}  // namespace

struct GlRenderer::Impl {
    Stats stats;
    gl::Shared shared;
    gl::SkyPass sky;
    gl::MeshPass meshes;
    gl::StretchPass stretch;
    gl::WeatherPass weather;
    gl::BloomPass bloom;
    gl::UiPass ui;
    gl::Target scene;
    // The sky and the meshes alone, kept while bloom glows over the scene buffer.
    gl::Target base;
    // Where the UI draws on a target that keeps its pixels, while the weather falls there; up to date
    // with the UI list drawn last when `uiMaskHeld`.
    gl::Target uiMask;
    bool uiMaskHeld = false;
    bool software = false;
    // What the scene's meshes and sky showed when last drawn, and which buffers still hold that: the
    // scene buffer, or the copy kept under the bloom.
    std::vector<uint8_t> drawnMeshes;
    uint64_t drawnSky = 0;
    bool sceneHoldsLook = false, baseHoldsLook = false;
    // The bloom over that look in the scene buffer (intensity and threshold); zero for none.
    using BloomLook = std::array<float, 2>;
    BloomLook sceneBloom{};
    // The frame the target last got: where, how big, and what lay under its UI.
    struct Shown {
        uint32_t target = 0;
        int w = 0, h = 0;
        bool valid = false, camera = false, weather = false;
        std::array<float, 3> background{};  // without a camera
        BloomLook bloom{};
        bool operator==(const Shown&) const = default;
    } shown;

    std::vector<gl::MeshEntry> entries;
    std::vector<const Light*> lights;
    bool anyLight = false;  // switched-off lights count: a scene with lights gets no default sun
    const Camera* camera = nullptr;
    const SkyRenderer* skyRenderer = nullptr;
    const BloomVolume* bloomVolume = nullptr;

    // Every active MeshRenderer with the enabled Outline over it, the lights, the camera (the first
    // enabled one tagged "MainCamera", else the first enabled one), the first enabled sky and the
    // strongest enabled bloom volume, without allocating.
    void collect(Scene& scene) {
        entries.clear();
        lights.clear();
        anyLight = false;
        camera = nullptr;
        skyRenderer = nullptr;
        bloomVolume = nullptr;
        bool mainCamera = false;
        uint32_t order = 0;
        scene.visit([&](GameObject& o) {
            if (!o.activeInHierarchy()) return false;
            for (auto& c : o.components()) {
                if (auto* light = dynamic_cast<const Light*>(c.get())) {
                    anyLight = true;
                    if (light->enabled() && lights.size() < size_t(gl::kMaxLights)) lights.push_back(light);
                    continue;
                }
                if (!c->enabled()) continue;
                if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
                    bool isMain = o.CompareTag("MainCamera");
                    if (!camera || (isMain && !mainCamera)) {
                        camera = cam;
                        mainCamera = isMain;
                    }
                    continue;
                }
                if (auto* sk = dynamic_cast<const SkyRenderer*>(c.get())) {
                    if (!skyRenderer) skyRenderer = sk;
                    continue;
                }
                if (auto* b = dynamic_cast<const BloomVolume*>(c.get())) {
                    if (!bloomVolume || b->intensity > bloomVolume->intensity) bloomVolume = b;
                    continue;
                }
                auto* r = dynamic_cast<const MeshRenderer*>(c.get());
                if (!r || r->materials.empty()) continue;
                const Outline* outline = nullptr;
                for (const GameObject* p = &o; p && !outline; p = p->parent())
                    if (auto* ol = p->GetComponent<Outline>(); ol && ol->enabled()) outline = ol;
                entries.push_back({r, outline, order++});
            }
            return true;
        });
    }

    void forgetScene() {
        drawnMeshes.clear();
        sceneHoldsLook = baseHoldsLook = false;
        sceneBloom = {};
    }

    // Brings the scene buffer up to date with the sky, the meshes and `bloom` over them; false when it
    // already was. Sky and meshes that look as they did when last drawn, while a buffer still holds
    // that, are not drawn again: a still board costs no more than a copy, if that. When only the sky has
    // changed, it goes in again behind the meshes, where the depth buffer shows nothing was drawn.
    bool drawScene(const Camera& cam, int sw, int sh, BloomLook bloomLook) {
        if (scene.ensure(sw, sh, gl::Depth::DepthStencil)) forgetScene();
        Matrix4x4 viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
        Vector3 camPos = cam.transform().position();
        const SkyRenderer* sky = skyRenderer;
        if (sky) this->sky.update(shared, *sky, viewProj.inverse(), camPos, sw, sh);
        meshes.prepare(entries, lights, anyLight, sky, viewProj, camPos, cam.transform().forward());
        // The sky's shading count, or else the background colour.
        uint64_t skyLook = 0;
        if (sky) {
            skyLook = uint64_t(this->sky.version()) << 1 | 1;
        } else {
            for (float c : {cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b})
                skyLook = skyLook << 16 | uint64_t(std::lround(Mathf::Clamp01(c) * 65535));
            skyLook <<= 1;
        }
        bool held = sceneHoldsLook || baseHoldsLook, meshesSame = held && meshes.look() == drawnMeshes,
             skySame = skyLook == drawnSky;
        stats.sceneKept = meshesSame && skySame;
        drawnSky = skyLook;
        if (stats.sceneKept && (sceneHoldsLook || sceneBloom != BloomLook{}) && sceneBloom == bloomLook)
            return false;
        if (meshesSame && (skySame || (sky && !meshes.anyBlended()))) {
            if (!sceneHoldsLook) {
                gl::blitColour(base.fbo, sw, sh, scene.fbo, sw, sh);
                sceneHoldsLook = true;
            }
            if (!skySame) {
                this->sky.drawBehind(shared, scene.fbo);
                baseHoldsLook = false;
            }
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
            glViewport(0, 0, sw, sh);
            glClearDepthf(1);
            glClearStencil(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            if (sky) this->sky.copyTo(scene.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
            glViewport(0, 0, sw, sh);
            meshes.draw(shared);
            stats.meshDraws = meshes.draws;
            stats.outlineDraws = meshes.outlineDraws;
            drawnMeshes = meshes.look();
            sceneHoldsLook = true;
            baseHoldsLook = false;
        }
        sceneBloom = {};
        if (bloomLook != BloomLook{}) {
            if (!baseHoldsLook) {
                base.ensure(sw, sh);
                gl::blitColour(scene.fbo, sw, sh, base.fbo, sw, sh);
                baseHoldsLook = true;
            }
            bloom.draw(shared, *bloomVolume, scene.fbo, sw, sh);
            sceneHoldsLook = false;
            sceneBloom = bloomLook;
        } else {
            base.release();
            baseHoldsLook = false;
        }
        return true;
    }

    double renderScale(int w, int h) {
        double automatic = software ? std::min(1.0, std::sqrt(kSoftwarePixels / (double(w) * double(h)))) : 1;
        return Config::getNumber("renderScale", automatic, 0.25, 1);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

const GlRenderer::Stats& GlRenderer::stats() const {
    return impl_->stats;
}

std::string GlRenderer::init() {
    Impl& s = *impl_;
    for (std::string err : {s.shared.init(), s.sky.init(), s.meshes.init(), s.stretch.init(),
                            s.weather.init(), s.bloom.init(), s.ui.init()})
        if (!err.empty()) return err;
    s.software = softwareRasteriser();
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return "OpenGL error " + std::to_string(e) + " while setting up";
    gl::releaseCompilerCode();
    return "";
}

void GlRenderer::targetLost() {
    impl_->shown = {};
}

bool GlRenderer::render(Scene& scene, int width, int height, uint32_t target, bool targetKeeps) {
    Impl& s = *impl_;
    int skyRedraws = s.sky.redraws;
    s.stats = {};
    s.stats.skyRedraws = skyRedraws;
    if (width <= 0 || height <= 0) return false;
    s.shared.state.reset();
    s.collect(scene);
    const Camera* cam = s.camera;
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);

    // What lies under the UI, as plain values: with the scene buffer as it was, it looks as it did when
    // these match, unless the weather falls.
    Impl::Shown now{target, width, height, true, cam != nullptr};
    int sw = 0, sh = 0;
    bool sceneChanged = false;
    const SkyRenderer* sky = s.skyRenderer;
    if (cam) {
        double scale = s.renderScale(width, height);
        sw = std::max(1, int(std::lround(width * scale)));
        sh = std::max(1, int(std::lround(height * scale)));
        now.weather = sky && (sky->rain > 0 || sky->snow > 0);
        if (s.bloomVolume && s.bloomVolume->intensity > 0)
            now.bloom = {s.bloomVolume->intensity, s.bloomVolume->threshold};
        sceneChanged = s.drawScene(*cam, sw, sh, now.bloom);
        s.stats.sceneWidth = sw;
        s.stats.sceneHeight = sh;
    } else {
        s.scene.release();
        s.base.release();
        s.forgetScene();
        now.background = {bg.r, bg.g, bg.b};
    }
    bool underSame = now == s.shown && !sceneChanged;
    gl::PixelRect frame = gl::PixelRect::whole(width, height), uiChanged = s.ui.build(scene, width, height);
    if (underSame && !now.weather && uiChanged.empty()) {
        s.stats.meshesOnGpu = s.meshes.meshesOnGpu();
        return false;
    }
    s.shown = now;
    // On a target that holds the last frame, over the same scene, only what the UI changed is drawn
    // again, and the weather's last streaks and flakes are stretched over. There the weather falls only
    // where the UI draws nothing, so that erasing it leaves the UI as it is.
    bool keep = underSame && targetKeeps && (!now.weather || s.uiMaskHeld);
    gl::PixelRect changed = keep ? uiChanged : frame;
    s.stats.drawnPixels = changed.area();
    if (keep && now.weather)
        s.weather.erase(s.shared, s.stretch, s.scene.tex, s.uiMask.tex, target, width, height);
    if (!changed.empty()) {
        bool part = changed != frame;
        if (part) {
            glEnable(GL_SCISSOR_TEST);
            changed.scissor();
        }
        if (cam) {
            s.stretch.draw(s.shared, s.scene.tex, target, width, height);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (part) glDisable(GL_SCISSOR_TEST);
        // Drawn whole every frame, the window gets the weather straight under the UI.
        if (now.weather && !targetKeeps) s.weather.draw(s.shared, *sky, 0, target, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
        s.ui.draw(s.shared, width, height, changed);
    }
    if (now.weather && targetKeeps) {
        if (s.uiMask.ensure(width, height, gl::Depth::None, gl::Format::R8)) s.uiMaskHeld = false;
        gl::PixelRect stale = s.uiMaskHeld ? uiChanged : frame;
        if (!stale.empty()) s.ui.drawMask(s.shared, width, height, stale, s.uiMask.fbo);
        s.uiMaskHeld = true;
        s.weather.draw(s.shared, *sky, s.uiMask.tex, target, width, height);
    } else {
        s.uiMask.release();
        s.uiMaskHeld = false;
    }
    s.shared.state.bindVertexArray(0);
    s.stats.uiBatches = s.ui.batches;
    s.stats.meshesOnGpu = s.meshes.meshesOnGpu();
    s.stats.skyRedraws = s.sky.redraws;
    // Whatever shaders this frame needed are compiled by now.
    gl::releaseCompilerCode();
    return true;
}

}  // namespace engine::render
