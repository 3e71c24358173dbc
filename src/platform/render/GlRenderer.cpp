#include "platform/render/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/math/Mathf.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Light.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/UiHook.h"

namespace engine::render {

namespace {

constexpr int kMaxLights = 8;

// Lit per vertex: the meshes are smooth and finely divided, and a software rasteriser shades far fewer
// vertices than pixels.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOutline;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform float uInflate;
uniform int uUnlit;
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position or travel direction, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightColor[8];  // rgb premultiplied by intensity, a: range
uniform vec4 uLightDir[8];    // spot direction, w: cosine of the half angle
uniform vec4 uFog;            // rgb colour, a: amount
uniform vec2 uFogRange;       // start and end distance
out vec3 vLit;
out vec3 vSpec;
out float vFog;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
    vLit = vec3(1.0);
    vSpec = vec3(0.0);
    vFog = 0.0;
    if (uUnlit != 0) {
        gl_Position = uViewProj * vec4(w.xyz + normalize(uNormalMat * aOutline) * uInflate, 1.0);
        return;
    }
    vec3 n = normalize(uNormalMat * aNormal);
    vec3 v = normalize(uCamPos - w.xyz);
    vec3 lit = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l;
        float att = 1.0;
        if (uLightPos[i].w == 0.0) {
            l = -uLightPos[i].xyz;
        } else {
            vec3 d = uLightPos[i].xyz - w.xyz;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float k = clamp(1.0 - dist / uLightColor[i].a, 0.0, 1.0);
            att = k * k;
            if (uLightPos[i].w == 2.0) {
                float c = dot(-l, uLightDir[i].xyz);
                att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.25), c);
            }
        }
        float ndl = dot(n, l);
        // Wrapped diffuse keeps the shadow side soft.
        lit += uLightColor[i].rgb * att * max((ndl + 0.4) / 1.4, 0.0);
        if (ndl > 0.0) vSpec += uLightColor[i].rgb * att * 0.16 * pow(max(dot(n, normalize(l + v)), 0.0), 24.0);
    }
    vLit = lit;
    vFog = uFog.a * smoothstep(uFogRange.x, uFogRange.y, length(uCamPos - w.xyz));
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vLit;
in vec3 vSpec;
in float vFog;
uniform vec4 uColor;
uniform vec4 uFog;
out vec4 frag;
void main() { frag = vec4(mix(uColor.rgb * vLit + vSpec, uFog.rgb, vFog), uColor.a); }
)";

// A triangle covering the screen; vNdc is the clip-space position.
const char* kFullscreenVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    // On the far plane, so the sky can fill in behind what is already drawn.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Value noise from a tiling texture of random texels: far cheaper than hashing per pixel on a
// software rasteriser.
const char* kNoise = R"(
uniform sampler2D uNoise;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) { return texture(uNoise, p * (1.0 / 64.0)).r; }
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec4 uSunColor;
uniform vec3 uMoonDir;
uniform vec4 uMoonColor;
uniform vec4 uCloud;  // rgb colour, a: cover
uniform vec4 uFog;    // rgb, a: amount 0..1
uniform float uTime;
out vec4 frag;
float fbm(vec2 p) {
    float v = 0.0, a = 0.5;
    for (int i = 0; i < 4; ++i) { v += a * noise(p); p = p * 2.03 + 0.37; a *= 0.5; }
    return v;
}
vec3 disc(vec3 dir, vec3 toward, vec4 col, float size) {
    float d = dot(dir, normalize(toward));
    return col.rgb * col.a * (smoothstep(1.0 - size, 1.0 - size * 0.7, d) + 0.35 * pow(max(d, 0.0), 180.0));
}
void main() {
    vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCamPos);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uTop, pow(clamp(up, 0.0, 1.0), 0.55)) : mix(uHorizon, uGround, clamp(-up * 4.0, 0.0, 1.0));
    if (up > 0.0) {
        c += disc(dir, uSunDir, uSunColor, 0.0012) + disc(dir, uMoonDir, uMoonColor, 0.0008);
        if (uCloud.a > 0.0) {
            vec2 uv = dir.xz / (up + 0.12) * 0.9 + vec2(uTime * 0.01, 0.0);
            float n = fbm(uv);
            float thr = 0.8 - 0.62 * uCloud.a;
            float dens = smoothstep(thr, thr + 0.22, n) * smoothstep(0.0, 0.08, up);
            c = mix(c, uCloud.rgb * (0.82 + 0.25 * n), dens);
        }
    }
    c = mix(c, uFog.rgb, uFog.a * (1.0 - clamp(abs(up) * 1.5, 0.0, 1.0) * 0.5));
    frag = vec4(c, 1.0);
}
)";

const char* kWeatherFs = R"(
uniform vec2 uScreen;
uniform float uTime;
uniform float uRain;
uniform float uSnow;
out vec4 frag;
void main() {
    vec2 uv = gl_FragCoord.xy / uScreen.y;  // square cells whatever the aspect
    float a = 0.0;
    vec3 col = vec3(0.0);
    if (uRain > 0.0) {
        for (int layer = 0; layer < 2; ++layer) {
            float s = layer == 0 ? 40.0 : 64.0;
            vec2 q = vec2(uv.x * s + uv.y * 4.0, uv.y * s * 0.12 + uTime * (layer == 0 ? 2.6 : 2.0));
            vec2 cell = floor(q), f = fract(q);
            float h = hash(cell + float(layer) * 31.0);
            float on = step(1.0 - uRain * 0.5, h);
            float x = abs(f.x - 0.3 - 0.4 * fract(h * 13.0));
            float streak = (1.0 - smoothstep(0.02, 0.07, x)) * smoothstep(0.0, 0.25, f.y) * (1.0 - smoothstep(0.45, 0.6, f.y));
            a = max(a, on * streak * 0.45);
        }
        col = vec3(0.78, 0.84, 0.95);
    }
    if (uSnow > 0.0) {
        float sa = 0.0;
        for (int layer = 0; layer < 2; ++layer) {
            float s = layer == 0 ? 12.0 : 20.0;
            vec2 q = uv * s + vec2(sin(uTime * 0.7 + uv.y * 9.0) * 0.25, uTime * (layer == 0 ? 0.8 : 0.55));
            vec2 cell = floor(q), f = fract(q);
            float h = hash(cell + float(layer) * 57.0);
            vec2 c = vec2(0.25 + 0.5 * fract(h * 7.0), 0.25 + 0.5 * fract(h * 17.0));
            float on = step(1.0 - uSnow * 0.7, h);
            float r = layer == 0 ? 0.11 : 0.08;
            sa = max(sa, on * (1.0 - smoothstep(r * 0.5, r, length(f - c))));
        }
        col = mix(col, vec3(1.0), sa / max(max(a, sa), 1e-3));
        a = max(a, sa * 0.9);
    }
    // Premultiplied, so filtering the half-resolution layer leaves no dark fringes.
    frag = vec4(col * a, a);
}
)";

const char* kBrightFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
uniform vec2 uTexel;  // size of a source texel in uv
uniform float uThreshold;
out vec4 frag;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = 0.25 * (texture(uTex, uv + uTexel * vec2(-1.0, -1.0)).rgb + texture(uTex, uv + uTexel * vec2(1.0, -1.0)).rgb +
                     texture(uTex, uv + uTexel * vec2(-1.0, 1.0)).rgb + texture(uTex, uv + uTexel * vec2(1.0, 1.0)).rgb);
    float b = max(max(c.r, c.g), c.b);
    float k = max(b - uThreshold, 0.0) / max(1.0 - uThreshold, 1e-3);
    frag = vec4(c * k, 1.0);
}
)";

const char* kBlurFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
uniform vec2 uStep;
out vec4 frag;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    // Five bilinear taps spanning nine texels of a Gaussian.
    vec3 c = texture(uTex, uv).rgb * 0.227;
    c += (texture(uTex, uv + uStep * 1.385).rgb + texture(uTex, uv - uStep * 1.385).rgb) * 0.316;
    c += (texture(uTex, uv + uStep * 3.231).rgb + texture(uTex, uv - uStep * 3.231).rgb) * 0.070;
    frag = vec4(c, 1.0);
}
)";

// Adds the blurred glow over the frame (blending one to one).
const char* kGlowFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
uniform float uIntensity;
out vec4 frag;
void main() { frag = vec4(texture(uTex, vNdc * 0.5 + 0.5).rgb * uIntensity, 0.0); }
)";

const char* kCopyFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = vec4(texture(uTex, vNdc * 0.5 + 0.5).rgb, 1.0); }
)";

const char* kOverlayFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texture(uTex, vNdc * 0.5 + 0.5); }
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texture(uTex, vUv) * vColor; }
)";

std::string fragmentSource(const char* body, bool noise) {
    return std::string("#version 300 es\nprecision highp float;\n") + (noise ? kNoise : "") + body;
}

GLuint compile(GLenum type, const std::string& src, std::string& err) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const std::string& vs, const std::string& fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct GpuMesh {
    bool ok = false;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<MeshPart> parts;
};

// A colour texture with an optional depth buffer, for the bloom chain.
struct Target {
    GLuint fbo = 0, tex = 0, depth = 0;
    int w = 0, h = 0;
    void ensure(int width, int height, bool withDepth) {
        if (fbo && w == width && h == height) return;
        release();
        w = width;
        h = height;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
    }
    void release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (tex) glDeleteTextures(1, &tex);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = tex = depth = 0;
        w = h = 0;
    }
};

struct DrawItem {
    const GpuMesh* mesh;
    const MeshPart* part;
    const Outline* outline;
    Matrix4x4 model;
    float normal[9];
    Color color;
    int queue;
    bool mirrored;
    float depth;     // along the view, for front-to-back order within a queue
    uint32_t order;  // scene order, keeps the sort stable
};

struct Texture {
    GLuint id = 0;
    uint32_t version = 0;
};

Color shaded(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

struct GlRenderer::Impl {
    Stats stats;
    GLuint meshProg = 0, skyProg = 0, weatherProg = 0, brightProg = 0, blurProg = 0, glowProg = 0,
           copyProg = 0, overlayProg = 0, uiProg = 0;
    GLuint emptyVao = 0, uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t uiVboSize = 0, uiIboSize = 0;
    GLuint whiteTex = 0, noiseTex = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<int, Texture> textures;
    std::vector<DrawItem> items;
    std::vector<const Light*> lights;
    bool anyLight = false;  // switched-off lights count: a scene with lights gets no default sun
    const Camera* camera = nullptr;
    const SkyRenderer* sky = nullptr;
    const BloomVolume* bloom = nullptr;
    UiDrawList ui;
    Target bloomSrc, bloomA, bloomB, skyTarget, weatherTarget;
    struct SkyKey {
        float invViewProj[16];
        float values[35];
        int w, h;
    } skyKey{};

    struct {
        GLint model, normalMat, viewProj, inflate, color, unlit, camPos, ambSky, ambGround, lightCount,
            lightPos, lightColor, lightDir, fog, fogRange;
    } mu{};
    struct {
        GLint invViewProj, camPos, top, horizon, ground, sunDir, sunColor, moonDir, moonColor, cloud, fog,
            time;
    } su{};

    ~Impl() {
        for (auto& [k, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        bloomSrc.release();
        bloomA.release();
        bloomB.release();
        skyTarget.release();
        weatherTarget.release();
        for (GLuint p :
             {meshProg, skyProg, weatherProg, brightProg, blurProg, glowProg, copyProg, overlayProg, uiProg})
            if (p) glDeleteProgram(p);
        GLuint vaos[] = {emptyVao, uiVao};
        glDeleteVertexArrays(2, vaos);
        GLuint bufs[] = {uiVbo, uiIbo};
        glDeleteBuffers(2, bufs);
        if (whiteTex) glDeleteTextures(1, &whiteTex);
        if (noiseTex) glDeleteTextures(1, &noiseTex);
    }

    const GpuMesh& mesh(const MeshRenderer& r) {
        uint64_t key = r.meshKey();
        auto it = meshes.find(key);
        if (it != meshes.end()) return it->second;
        GpuMesh& g = meshes[key];
        std::string err;
        auto data = MeshLibrary::build({r.shape, r.size, r.segments, r.shapeParams}, err);
        if (!data) {
            Log::error(r.gameObject().path() + ": MeshRenderer: " + err);
            return g;
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data->vertices.size() * sizeof(MeshVertex)),
                     data->vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * sizeof(uint32_t)),
                     data->indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, ox)));
        glBindVertexArray(0);
        g.parts = std::move(data->parts);
        g.ok = true;
        return g;
    }

    GLuint texture(int id) {
        if (id == 0) return whiteTex;
        const Image* img = ImageRegistry::get(id);
        if (!img || img->width <= 0 || img->height <= 0) return whiteTex;
        Texture& t = textures[id];
        if (!t.id) glGenTextures(1, &t.id);
        if (t.version != img->version) {
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         img->rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.version = img->version;
        }
        return t.id;
    }

    // Every active MeshRenderer's parts, in render-queue order, scene order within a queue.
    // Also finds the camera (the first enabled one tagged "MainCamera", else the first enabled one), the
    // first enabled sky and the strongest enabled bloom volume, without allocating.
    void collect(Scene& scene) {
        items.clear();
        lights.clear();
        anyLight = false;
        camera = nullptr;
        sky = nullptr;
        bloom = nullptr;
        bool mainCamera = false;
        uint32_t order = 0;
        scene.visit([&](GameObject& o) {
            if (!o.activeInHierarchy()) return false;
            for (auto& c : o.components()) {
                if (auto* light = dynamic_cast<const Light*>(c.get())) {
                    anyLight = true;
                    if (light->enabled() && lights.size() < kMaxLights) lights.push_back(light);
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
                    if (!sky) sky = sk;
                    continue;
                }
                if (auto* b = dynamic_cast<const BloomVolume*>(c.get())) {
                    if (!bloom || b->intensity > bloom->intensity) bloom = b;
                    continue;
                }
                auto* r = dynamic_cast<const MeshRenderer*>(c.get());
                if (!r || r->materials.empty()) continue;
                const GpuMesh& g = mesh(*r);
                if (!g.ok) continue;
                const Outline* outline = nullptr;
                for (const GameObject* p = &o; p && !outline; p = p->parent())
                    if (auto* ol = p->GetComponent<Outline>(); ol && ol->enabled()) outline = ol;
                Matrix4x4 m = o.transform().localToWorldMatrix();
                // Normals take the inverse transpose of the upper 3x3.
                Matrix4x4 inv = m.inverse();
                float nm[9];
                for (int col = 0; col < 3; ++col)
                    for (int row = 0; row < 3; ++row) nm[col * 3 + row] = inv.m[row][col];
                float det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
                            m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
                            m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
                for (const MeshPart& part : g.parts) {
                    const Material* mat =
                        part.slot < int(r->materials.size()) ? &r->materials[size_t(part.slot)] : nullptr;
                    Color col;
                    int queue;
                    if (mat) {
                        col = mat->color;
                        queue = mat->renderQueue;
                    } else {
                        const Material& fb = r->materials[size_t(
                            std::min<int>(part.fallbackSlot, int(r->materials.size()) - 1))];
                        col = part.fallbackColor ? *part.fallbackColor : shaded(fb.color, part.fallbackShade);
                        queue = fb.renderQueue;
                    }
                    DrawItem d{&g, &part, outline, m, {}, col, queue, det < 0, 0, order++};
                    std::copy(nm, nm + 9, d.normal);
                    items.push_back(d);
                }
            }
            return true;
        });
        if (camera) {
            Vector3 eye = camera->transform().position(), fwd = camera->transform().forward();
            for (DrawItem& d : items)
                d.depth = Vector3::Dot(Vector3{d.model.m[3][0], d.model.m[3][1], d.model.m[3][2]} - eye, fwd);
        }
        // Opaque parts near to far so hidden pixels are skipped early; blended ones far to near.
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            bool ba = a.color.a < 0.999f, bb = b.color.a < 0.999f;
            if (ba != bb) return bb;
            if (a.depth != b.depth) return ba ? a.depth > b.depth : a.depth < b.depth;
            return a.order < b.order;
        });
    }

    void setLights(const SkyRenderer* sky) {
        float pos[kMaxLights * 4] = {}, col[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {};
        int n = 0;
        for (const Light* l : lights) {
            Vector3 fwd = l->transform().forward();
            Vector3 p = l->transform().position();
            float* P = pos + n * 4;
            float* C = col + n * 4;
            float* D = dir + n * 4;
            if (l->type == LightType::Directional) {
                P[0] = fwd.x, P[1] = fwd.y, P[2] = fwd.z, P[3] = 0;
            } else {
                P[0] = p.x, P[1] = p.y, P[2] = p.z, P[3] = l->type == LightType::Point ? 1.0f : 2.0f;
            }
            C[0] = l->color.r * l->intensity, C[1] = l->color.g * l->intensity,
            C[2] = l->color.b * l->intensity;
            C[3] = std::max(l->range, 1e-3f);
            D[0] = fwd.x, D[1] = fwd.y, D[2] = fwd.z;
            D[3] = std::cos(Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
            ++n;
        }
        if (!anyLight) {
            // A soft sun from the sky's sun direction, so an unlit scene is still readable.
            Vector3 toSun = sky ? sky->sunDirection.normalized() : Vector3{0.35f, 0.7f, -0.6f}.normalized();
            if (toSun.sqrMagnitude() == 0) toSun = Vector3::up();
            pos[0] = -toSun.x, pos[1] = -toSun.y, pos[2] = -toSun.z, pos[3] = 0;
            col[0] = col[1] = col[2] = 0.75f;
            col[3] = 1;
            n = 1;
        }
        glUniform1i(mu.lightCount, n);
        glUniform4fv(mu.lightPos, kMaxLights, pos);
        glUniform4fv(mu.lightColor, kMaxLights, col);
        glUniform4fv(mu.lightDir, kMaxLights, dir);
    }

    // The sky fills in behind the opaque parts once they are drawn, and before anything blends over it.
    void drawMeshes(const Matrix4x4& viewProj, Vector3 camPos, const SkyRenderer* sky) {
        bool skyPending = sky != nullptr;
        glUseProgram(meshProg);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.data());
        glUniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);
        float amb = sky ? sky->ambientIntensity * 0.5f : 0.5f;
        Color skyC = sky ? Color::Lerp(sky->horizonColor, sky->topColor, 0.5f) : Color{0.8f, 0.88f, 1.0f, 1};
        Color groundC = sky ? sky->groundColor : Color{0.6f, 0.58f, 0.52f, 1};
        glUniform3f(mu.ambSky, skyC.r * amb, skyC.g * amb, skyC.b * amb);
        glUniform3f(mu.ambGround, groundC.r * amb, groundC.g * amb, groundC.b * amb);
        float fog = sky ? Mathf::Clamp01(sky->fog) * 0.85f : 0.0f;
        Color fogC = sky ? sky->fogColor : Color{};
        glUniform4f(mu.fog, fogC.r, fogC.g, fogC.b, fog);
        float start = sky ? std::max(sky->fogStart, 0.0f) : 0.0f;
        glUniform2f(mu.fogRange, start, sky ? std::max(sky->fogEnd, start + 0.01f) : 1.0f);
        setLights(sky);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        bool blending = false;
        const GpuMesh* bound = nullptr;
        for (const DrawItem& d : items) {
            if (skyPending && d.color.a < 0.999f) {
                fillSky();
                skyPending = false;
                glUseProgram(meshProg);
                bound = nullptr;
            }
            if (d.mesh != bound) {
                glBindVertexArray(d.mesh->vao);
                bound = d.mesh;
            }
            glUniformMatrix4fv(mu.model, 1, GL_FALSE, d.model.data());
            glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, d.normal);
            const void* first =
                reinterpret_cast<const void*>(uintptr_t(d.part->firstIndex) * sizeof(uint32_t));
            // Meshes wind clockwise on screen from the front in this left-handed view; a mirroring scale
            // flips it.
            if (d.outline) {
                Color oc = d.outline->outlineColor;
                glFrontFace(d.mirrored ? GL_CCW : GL_CW);
                glCullFace(GL_FRONT);
                glUniform1i(mu.unlit, 1);
                glUniform1f(mu.inflate, d.outline->outlineWidth);
                glUniform4f(mu.color, oc.r, oc.g, oc.b, oc.a);
                glDrawElements(GL_TRIANGLES, GLsizei(d.part->indexCount), GL_UNSIGNED_INT, first);
                glUniform1i(mu.unlit, 0);
                glUniform1f(mu.inflate, 0);
                ++stats.outlineDraws;
            }
            bool wantBlend = d.color.a < 0.999f;
            if (wantBlend != blending) {
                if (wantBlend) {
                    glEnable(GL_BLEND);
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    glDisable(GL_BLEND);
                }
                blending = wantBlend;
            }
            glFrontFace(d.mirrored ? GL_CCW : GL_CW);
            glCullFace(GL_BACK);
            glUniform4f(mu.color, d.color.r, d.color.g, d.color.b, d.color.a);
            glDrawElements(GL_TRIANGLES, GLsizei(d.part->indexCount), GL_UNSIGNED_INT, first);
            ++stats.meshDraws;
        }
        if (skyPending) fillSky();
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

    // The sky is smooth, so it is shaded at half resolution, and only again when what it shows changes.
    void prepareSky(const SkyRenderer& sky, const Matrix4x4& invViewProj, Vector3 camPos, int w, int h) {
        int sw = std::max(w / 2, 1), sh = std::max(h / 2, 1);
        SkyKey key{};
        std::copy(invViewProj.data(), invViewProj.data() + 16, key.invViewProj);
        Vector3 sun = sky.sunDirection.normalized(), moon = sky.moonDirection.normalized();
        // Clouds take the light of the sky around them and grey with rain.
        auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
        float shade = Mathf::Clamp(std::max(luma(sky.topColor), luma(sky.horizonColor)) * 1.4f, 0.12f, 1.0f) *
                      (1 - 0.4f * Mathf::Clamp01(sky.rain));
        Color cloud = shaded(sky.cloudColor, shade);
        const float values[] = {camPos.x, camPos.y, camPos.z, sky.topColor.r, sky.topColor.g, sky.topColor.b,
                                sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b, sky.groundColor.r,
                                sky.groundColor.g, sky.groundColor.b, sun.x, sun.y, sun.z, sky.sunColor.r,
                                sky.sunColor.g, sky.sunColor.b, sky.sunColor.a, moon.x, moon.y, moon.z,
                                sky.moonColor.r, sky.moonColor.g, sky.moonColor.b, sky.moonColor.a, cloud.r,
                                cloud.g, cloud.b, Mathf::Clamp01(sky.cloudCover), sky.fogColor.r,
                                sky.fogColor.g, sky.fogColor.b, Mathf::Clamp01(sky.fog),
                                // Clouds drift slowly; a tenth of a second between redraws does not show.
                                std::floor(Time::time * 10) / 10};
        static_assert(sizeof values == sizeof key.values);
        std::copy(std::begin(values), std::end(values), key.values);
        key.w = sw;
        key.h = sh;
        if (skyTarget.fbo && skyTarget.w == sw && skyTarget.h == sh &&
            std::memcmp(&key, &skyKey, sizeof key) == 0)
            return;
        skyKey = key;
        skyTarget.ensure(sw, sh, false);
        glBindFramebuffer(GL_FRAMEBUFFER, skyTarget.fbo);
        glViewport(0, 0, sw, sh);
        glUseProgram(skyProg);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, noiseTex);
        glUniform1i(glGetUniformLocation(skyProg, "uNoise"), 0);
        glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, invViewProj.data());
        const float* v = key.values;
        glUniform3f(su.camPos, v[0], v[1], v[2]);
        glUniform3f(su.top, v[3], v[4], v[5]);
        glUniform3f(su.horizon, v[6], v[7], v[8]);
        glUniform3f(su.ground, v[9], v[10], v[11]);
        glUniform3f(su.sunDir, v[12], v[13], v[14]);
        glUniform4f(su.sunColor, v[15], v[16], v[17], v[18]);
        glUniform3f(su.moonDir, v[19], v[20], v[21]);
        glUniform4f(su.moonColor, v[22], v[23], v[24], v[25]);
        glUniform4f(su.cloud, v[26], v[27], v[28], v[29]);
        glUniform4f(su.fog, v[30], v[31], v[32], v[33]);
        glUniform1f(su.time, v[34]);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    // Stretches the prepared sky over the pixels nothing has covered yet (depth test on, far plane).
    void fillSky() {
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, skyTarget.tex);
        glUseProgram(copyProg);
        glUniform1i(glGetUniformLocation(copyProg, "uTex"), 0);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }

    // Rain and snow are soft, so they are drawn at half resolution and blended over the frame.
    void drawWeather(const SkyRenderer& sky, GLuint target, int w, int h) {
        int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
        weatherTarget.ensure(hw, hh, false);
        glBindFramebuffer(GL_FRAMEBUFFER, weatherTarget.fbo);
        glViewport(0, 0, hw, hh);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(weatherProg);
        glUniform2f(glGetUniformLocation(weatherProg, "uScreen"), float(hw), float(hh));
        glUniform1f(glGetUniformLocation(weatherProg, "uTime"), Time::time);
        glUniform1f(glGetUniformLocation(weatherProg, "uRain"), Mathf::Clamp01(sky.rain));
        glUniform1f(glGetUniformLocation(weatherProg, "uSnow"), Mathf::Clamp01(sky.snow));
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, weatherTarget.tex);
        glUseProgram(overlayProg);
        glUniform1i(glGetUniformLocation(overlayProg, "uTex"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        fullscreen(overlayProg, target, w, h);
        glDisable(GL_BLEND);
    }

    void fullscreen(GLuint prog, GLuint fbo, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glUseProgram(prog);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }

    // Bloom at a quarter of the resolution: the frame shrunk by a filtered blit, its bright parts kept and
    // blurred, then added back over the frame.
    void drawBloom(const BloomVolume& v, GLuint target, int w, int h) {
        int bw = std::max(w / 4, 1), bh = std::max(h / 4, 1);
        bloomSrc.ensure(bw, bh, false);
        bloomA.ensure(bw, bh, false);
        bloomB.ensure(bw, bh, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, bloomSrc.fbo);
        glBlitFramebuffer(0, 0, w, h, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, bloomSrc.tex);
        glUseProgram(brightProg);
        glUniform1i(glGetUniformLocation(brightProg, "uTex"), 0);
        glUniform2f(glGetUniformLocation(brightProg, "uTexel"), 0.5f / float(bw), 0.5f / float(bh));
        glUniform1f(glGetUniformLocation(brightProg, "uThreshold"), Mathf::Clamp(v.threshold, 0.0f, 0.99f));
        fullscreen(brightProg, bloomA.fbo, bw, bh);
        glUseProgram(blurProg);
        glUniform1i(glGetUniformLocation(blurProg, "uTex"), 0);
        GLint step = glGetUniformLocation(blurProg, "uStep");
        glBindTexture(GL_TEXTURE_2D, bloomA.tex);
        glUniform2f(step, 1.0f / float(bw), 0);
        fullscreen(blurProg, bloomB.fbo, bw, bh);
        glBindTexture(GL_TEXTURE_2D, bloomB.tex);
        glUniform2f(step, 0, 1.0f / float(bh));
        fullscreen(blurProg, bloomA.fbo, bw, bh);

        glUseProgram(glowProg);
        glUniform1i(glGetUniformLocation(glowProg, "uTex"), 0);
        glUniform1f(glGetUniformLocation(glowProg, "uIntensity"), std::max(v.intensity, 0.0f));
        glBindTexture(GL_TEXTURE_2D, bloomA.tex);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        fullscreen(glowProg, target, w, h);
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void drawUi(Scene& scene, int w, int h) {
        UiHook::build(scene, ui);
        if (ui.batches.empty() || ui.vertices.empty()) return;
        glUseProgram(uiProg);
        glUniform2f(glGetUniformLocation(uiProg, "uScreen"), float(w), float(h));
        glUniform1i(glGetUniformLocation(uiProg, "uTex"), 0);
        glBindVertexArray(uiVao);
        size_t vbytes = ui.vertices.size() * sizeof(UiVertex), ibytes = ui.indices.size() * sizeof(uint32_t);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        if (vbytes > uiVboSize) {
            uiVboSize = std::max(vbytes, uiVboSize * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVboSize), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), ui.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        if (ibytes > uiIboSize) {
            uiIboSize = std::max(ibytes, uiIboSize * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(uiIboSize), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), ui.indices.data());
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        for (const UiBatch& b : ui.batches) {
            if (b.indexCount == 0) continue;
            if (b.scissor.width >= 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(b.scissor.x, b.scissor.y, std::max(b.scissor.width, 0),
                          std::max(b.scissor.height, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, texture(b.imageId));
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
            ++stats.uiBatches;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

const GlRenderer::Stats& GlRenderer::stats() const {
    return impl_->stats;
}

std::string GlRenderer::init() {
    Impl& s = *impl_;
    std::string err;
    std::string fsVs = kFullscreenVs;
    struct P {
        GLuint& prog;
        std::string vs, fs;
    } progs[] = {
        {s.meshProg, kMeshVs, kMeshFs},
        {s.skyProg, fsVs, fragmentSource(kSkyFs, true)},
        {s.weatherProg, fsVs, fragmentSource(kWeatherFs, true)},
        {s.brightProg, fsVs, fragmentSource(kBrightFs, false)},
        {s.blurProg, fsVs, fragmentSource(kBlurFs, false)},
        {s.glowProg, fsVs, fragmentSource(kGlowFs, false)},
        {s.copyProg, fsVs, fragmentSource(kCopyFs, false)},
        {s.overlayProg, fsVs, fragmentSource(kOverlayFs, false)},
        {s.uiProg, kUiVs, kUiFs},
    };
    for (auto& p : progs) {
        p.prog = link(p.vs, p.fs, err);
        if (!p.prog) return err;
    }
    auto mu = [&](const char* n) { return glGetUniformLocation(s.meshProg, n); };
    s.mu = {mu("uModel"),    mu("uNormalMat"),  mu("uViewProj"), mu("uInflate"),   mu("uColor"),
            mu("uUnlit"),    mu("uCamPos"),     mu("uAmbSky"),   mu("uAmbGround"), mu("uLightCount"),
            mu("uLightPos"), mu("uLightColor"), mu("uLightDir"), mu("uFog"),       mu("uFogRange")};
    auto su = [&](const char* n) { return glGetUniformLocation(s.skyProg, n); };
    s.su = {su("uInvViewProj"), su("uCamPos"), su("uTop"),      su("uHorizon"),
            su("uGround"),      su("uSunDir"), su("uSunColor"), su("uMoonDir"),
            su("uMoonColor"),   su("uCloud"),  su("uFog"),      su("uTime")};

    glGenVertexArrays(1, &s.emptyVao);
    glGenVertexArrays(1, &s.uiVao);
    glBindVertexArray(s.uiVao);
    glGenBuffers(1, &s.uiVbo);
    glGenBuffers(1, &s.uiIbo);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.uiIbo);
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

    std::vector<uint8_t> noise(64 * 64);
    uint32_t seed = 12345;
    for (auto& n : noise) {
        seed = seed * 1664525u + 1013904223u;
        n = uint8_t(seed >> 24);
    }
    glGenTextures(1, &s.noiseTex);
    glBindTexture(GL_TEXTURE_2D, s.noiseTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 64, 64, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTex);
    glBindTexture(GL_TEXTURE_2D, s.whiteTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return "OpenGL error " + std::to_string(e) + " while setting up";
    return "";
}

void GlRenderer::render(Scene& scene, int width, int height, uint32_t target) {
    Impl& s = *impl_;
    s.stats = {};
    if (width <= 0 || height <= 0) return;

    s.collect(scene);
    const Camera* cam = s.camera;
    const SkyRenderer* sky = s.sky;
    const BloomVolume* bloom = s.bloom;

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (cam) {
        Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
        Vector3 camPos = cam->transform().position();
        if (sky) {
            s.prepareSky(*sky, viewProj.inverse(), camPos, width, height);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, width, height);
        }
        s.drawMeshes(viewProj, camPos, sky);
    }
    if (sky && (sky->rain > 0 || sky->snow > 0)) s.drawWeather(*sky, target, width, height);
    if (bloom) s.drawBloom(*bloom, target, width, height);

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    s.drawUi(scene, width, height);
    s.stats.meshesOnGpu = int(s.meshes.size());
}

}  // namespace engine::render
