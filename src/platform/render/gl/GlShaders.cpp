#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl::shaders {

// Lit per vertex: the meshes are smooth and finely divided, and a software rasteriser shades far fewer
// vertices than pixels. Each vertex names its part, and the part's colour comes from uPartColor, so a
// whole model draws at once. The light is mostly kept neutral so that the colours of the models
// survive a tinted sky or lamp, and a rim light traces their silhouettes against a dark sky. Highlight
// and fog fold into the one colour passed on: each value passed on adds to a software rasteriser's
// set-up of every triangle.
const char* const kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOutline;
layout(location = 3) in float aPart;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform float uInflate;
uniform int uUnlit;
uniform vec4 uColor;  // the outline colour
uniform vec4 uPartColor[8];
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uRim;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position or travel direction, w: 0 directional, 1 point, 2 spot
uniform vec4 uLightColor[8];  // rgb premultiplied by intensity, a: range
uniform vec4 uLightDir[8];    // spot direction, w: cosine of the half angle
uniform vec4 uFog;            // rgb colour, a: amount
uniform vec2 uFogRange;       // start and end distance
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 spec = vec3(0.0);
    if (uUnlit != 0) {
        gl_Position = uViewProj * vec4(w.xyz + normalize(uNormalMat * aOutline) * uInflate, 1.0);
        vColor = uColor;
        return;
    }
    gl_Position = uViewProj * w;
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
        if (ndl > 0.0) spec += uLightColor[i].rgb * att * 0.16 * pow(max(dot(n, normalize(l + v)), 0.0), 24.0);
    }
    float level = dot(lit, vec3(0.299, 0.587, 0.114));
    lit = mix(vec3(level), lit, 0.35);
    // A floor under the light keeps the models readable in a storm or at night.
    lit *= max(1.0, 0.45 / max(level, 1e-3));
    // Colours and the frame are sRGB: light multiplies in linear terms, which for a colour c lit by l
    // comes to c * l^(1/2.2) in sRGB, keeping hues in the shade instead of muddying them.
    lit = pow(max(lit, vec3(0.0)), vec3(1.0 / 2.2));
    vec4 base = uPartColor[int(aPart)];
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    float fog = uFog.a * smoothstep(uFogRange.x, uFogRange.y, length(uCamPos - w.xyz));
    vColor = vec4(mix(base.rgb * lit + uRim * rim + spec, uFog.rgb, fog), base.a);
}
)";

const char* const kMeshFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

// The sky as shaded, one texel per pixel, drawn at the far plane behind what is already there.
const char* const kSkyBehindFs = R"(
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texelFetch(uTex, ivec2(gl_FragCoord.xy), 0); }
)";

// A triangle covering the screen; vNdc is the clip-space position.
const char* const kFullscreenVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Value noise from a tiling texture of random texels: far cheaper than hashing per pixel on a
// software rasteriser.
const char* const kNoise = R"(
uniform sampler2D uNoise;
float noise(vec2 p) { return texture(uNoise, p * (1.0 / 64.0)).r; }
)";

const char* const kSkyFs = R"(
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

// Rain streaks and snowflakes, each a small quad placed by the weather pass; vShape is the place in the
// drop: across and along a streak in its cell's units, or from the middle of a flake to its edge.
const char* const kWeatherVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aShape;
out vec3 vShape;
void main() {
    vShape = aShape;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// What a pass drawn behind the UI, under UI_MASK, tests first.
const char* const kUnderUi = R"(
#define UI_MASK
uniform sampler2D uUiMask;  // non-zero where the UI draws
bool underUi() { return texelFetch(uUiMask, ivec2(gl_FragCoord.xy), 0).r > 0.0; }
)";

const char* const kWeatherFs = R"(
in vec3 vShape;  // z: 0 rain, 1 snow
out vec4 frag;
void main() {
#ifdef UI_MASK
    if (underUi()) discard;
#endif
    float a;
    if (vShape.z > 0.5) {
        a = 0.9 * (1.0 - smoothstep(0.5, 1.0, length(vShape.xy)));
    } else {
        a = 0.45 * (1.0 - smoothstep(0.02, 0.07, abs(vShape.x))) * smoothstep(0.0, 0.25, vShape.y) *
            (1.0 - smoothstep(0.45, 0.6, vShape.y));
    }
    frag = vec4(mix(vec3(0.78, 0.84, 0.95), vec3(1.0), vShape.z) * a, a);  // premultiplied
}
)";

const char* const kBrightFs = R"(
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

const char* const kBlurFs = R"(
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

// Adds the blurred glow over the parts of the frame it reaches (blending one to one).
const char* const kGlowVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
    vNdc = aPos;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* const kGlowFs = R"(
in vec2 vNdc;
uniform sampler2D uTex;
uniform float uIntensity;
out vec4 frag;
void main() { frag = vec4(texture(uTex, vNdc * 0.5 + 0.5).rgb * uIntensity, 0.0); }
)";

const char* const kUiVs = R"(#version 300 es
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

const char* const kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texture(uTex, vUv) * vColor; }
)";

// The scene stretched over the frame, sampled at each pixel's own centre: whatever draws a pixel again
// gets the value the whole stretch gave it.
const char* const kStretchFs = R"(
uniform sampler2D uScene;
uniform vec2 uInvSize;  // of the frame
out vec4 frag;
void main() {
#ifdef UI_MASK
    if (underUi()) discard;
#endif
    frag = texture(uScene, gl_FragCoord.xy * uInvSize);
}
)";

// Where the UI draws anything at all, for the weather to fall behind it; with TEXTURED, through the
// batch's image. Goes after a version and the UI's precision.
const char* const kUiMaskFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 frag;
void main() {
#ifdef TEXTURED
    float a = texture(uTex, vUv).a * vColor.a;
#else
    float a = vColor.a;
#endif
    if (a <= 0.0) discard;
    frag = vec4(1.0);
}
)";

// Plain-coloured UI quads skip the texture fetch, the dearest step of a software rasteriser's pixel.
const char* const kUiPlainFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 frag;
void main() { frag = vColor; }
)";

}  // namespace engine::render::gl::shaders
