/*
 * Draws the scene's meshes and the outlines of highlighted ones, in two stages. prepare turns the
 * mesh entries into sorted draw items, works out the camera, light and fog values on the CPU, and
 * records both as bytes that tell whether two frames would look alike. draw then sends those
 * stored values and items to GL, so it must follow a prepare whose outline components still exist.
 * Geometry is uploaded the first time its key is seen and kept until the pass is destroyed; items
 * point into that cache, so its entries must not move or vanish between the stages.
 */
#include "platform/render/gl/GlMeshPass.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/gl/GlShaders.h"

namespace engine::render::gl {

namespace {

Color shaded(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

std::string MeshPass::init() {
    std::string err;
    prog_ = linkProgram(shaders::kMeshVs, shaders::kMeshFs, err);
    if (!prog_) return err;
    auto u = [&](const char* n) { return glGetUniformLocation(prog_, n); };
    // The list fills u_ by position, so its order must match the order of the struct's fields. A
    // name the linked program lacks gives -1, which the glUniform calls ignore.
    u_ = {u("uModel"),    u("uNormalMat"),  u("uViewProj"), u("uInflate"),   u("uColor"),   u("uPartColor"),
          u("uUnlit"),    u("uCamPos"),     u("uAmbSky"),   u("uAmbGround"), u("uRim"),     u("uLightCount"),
          u("uLightPos"), u("uLightColor"), u("uLightDir"), u("uFog"),       u("uFogRange")};
    return "";
}

MeshPass::~MeshPass() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (prog_) glDeleteProgram(prog_);
}

// Renderers with the same meshKey share one upload. The entry is made before the build, so a shape
// that fails stays in the map without ok: its error is logged once, not every frame, and collect
// passes it over.
const MeshPass::GpuMesh& MeshPass::mesh(const MeshRenderer& r) {
    uint64_t key = r.meshKey();
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    GpuMesh& g = meshes_[key];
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
    // The vertex array remembers its index buffer, so this bind has to come while g.vao is bound;
    // drawing then needs the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * sizeof(uint32_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    // Location, number of floats and byte offset of each attribute. The locations must match the
    // inputs of the mesh vertex shader.
    const struct {
        GLuint loc;
        GLint n;
        size_t offset;
    } attrs[] = {{0, 3, offsetof(MeshVertex, px)},
                 {1, 3, offsetof(MeshVertex, nx)},
                 {2, 3, offsetof(MeshVertex, ox)},
                 {3, 1, offsetof(MeshVertex, part)}};
    for (auto& a : attrs) {
        glEnableVertexAttribArray(a.loc);
        glVertexAttribPointer(a.loc, a.n, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(a.offset));
    }
    glBindVertexArray(0);
    g.parts = std::move(data->parts);
    g.ok = true;
    return g;
}

// Makes one item for each run of parts that can share a draw call, so a model with both opaque and
// see-through parts yields several items with the same matrices and colours.
void MeshPass::collect(const std::vector<MeshEntry>& entries, Vector3 camPos, Vector3 camFwd) {
    items_.clear();
    for (const MeshEntry& e : entries) {
        const MeshRenderer& r = *e.renderer;
        const GpuMesh& g = mesh(r);
        if (!g.ok || g.parts.empty()) continue;
        Matrix4x4 m = r.transform().localToWorldMatrix();
        // Normals take the inverse transpose of the upper 3x3.
        Matrix4x4 inv = m.inverse();
        Item d{};
        d.mesh = &g;
        d.outline = e.outline;
        d.model = m;
        // The matrices are indexed column first, so swapping the indices transposes the inverse.
        // For a scale of (2, 1, 1) the normal's x is halved, which keeps it perpendicular to the
        // stretched surface.
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) d.normal[col * 3 + row] = inv.m[row][col];
        // The determinant of the upper 3x3 is negative when the transform mirrors: a scale of (-1,
        // 1, 1) gives -1, while (-1, -1, 1) gives 1 because two flips cancel out.
        float det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
                    m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
                    m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
        d.mirrored = det < 0;
        // Distance of the model's origin along the view direction, not to its nearest surface.
        // With the camera at (0, 0, -10) looking along +z, a model at (3, 0, 2) has depth 12; its
        // sideways offset does not count.
        d.depth = Vector3::Dot(Vector3{m.m[3][0], m.m[3][1], m.m[3][2]} - camPos, camFwd);
        d.order = e.order;
        std::vector<int> queues(g.parts.size());
        for (size_t i = 0; i < g.parts.size(); ++i) {
            const MeshPart& part = g.parts[i];
            const Material* mat =
                part.slot < int(r.materials.size()) ? &r.materials[size_t(part.slot)] : nullptr;
            Color col;
            if (mat) {
                col = mat->color;
                queues[i] = mat->renderQueue;
            } else {
                // A part whose slot has no material borrows one. With a single material and
                // fallbackSlot 1, min(1, 0) picks material 0: its queue is used, and its colour
                // times fallbackShade unless the part names a fixed fallbackColor.
                const Material& fb =
                    r.materials[size_t(std::min<int>(part.fallbackSlot, int(r.materials.size()) - 1))];
                col = part.fallbackColor ? *part.fallbackColor : shaded(fb.color, part.fallbackShade);
                queues[i] = fb.renderQueue;
            }
            if (i < size_t(kMaxParts)) {
                float* c = d.colors + i * 4;
                c[0] = col.r, c[1] = col.g, c[2] = col.b, c[3] = col.a;
            }
        }
        // Runs of neighbouring parts that share a queue and opacity draw together.
        for (size_t i = 0; i < g.parts.size();) {
            // Parts past kMaxParts have no stored colour, so the last stored one decides whether
            // they blend. Alphas 1, 1, 0.5, 1 in one queue make three runs: the first two parts,
            // the third, the fourth.
            bool blended = d.colors[std::min(i, size_t(kMaxParts - 1)) * 4 + 3] < 0.999f;
            size_t j = i + 1;
            while (j < g.parts.size() && queues[j] == queues[i] &&
                   (d.colors[std::min(j, size_t(kMaxParts - 1)) * 4 + 3] < 0.999f) == blended)
                ++j;
            d.queue = queues[i];
            d.blended = blended;
            d.firstIndex = g.parts[i].firstIndex;
            // Relies on the parts lying one after another in the index buffer. A run of parts
            // starting at 36 with 12 indices and at 48 with 24 gives 48 + 24 - 36 = 36.
            d.indexCount = g.parts[j - 1].firstIndex + g.parts[j - 1].indexCount - d.firstIndex;
            items_.push_back(d);
            i = j;
        }
    }
    // Opaque parts near to far so hidden pixels are skipped early; blended ones far to near.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        // The queue outranks opacity, so a blended item in a low queue is drawn before an opaque
        // one in a higher queue.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.blended != b.blended) return b.blended;
        if (a.depth != b.depth) return a.blended ? a.depth > b.depth : a.depth < b.depth;
        return a.order < b.order;
    });
}

// Fills frame_ without touching GL. lights must hold no more than kMaxLights entries, as each
// takes a slot of four floats in the three light arrays.
void MeshPass::frameUniforms(const std::vector<const Light*>& lights, bool anyLight, const SkyRenderer* sky,
                             const Matrix4x4& viewProj, Vector3 camPos) {
    FrameUniforms& f = frame_;
    // Clearing first keeps unused light slots at zero, so leftovers from an earlier frame cannot
    // make the recorded bytes differ.
    f = {};
    std::copy(viewProj.data(), viewProj.data() + 16, f.viewProj);
    auto set3 = [](float* to, float a, float b, float c) { to[0] = a, to[1] = b, to[2] = c; };
    set3(f.camPos, camPos.x, camPos.y, camPos.z);
    float amb = sky ? sky->ambientIntensity * 0.5f : 0.5f;
    Color skyC = sky ? Color::Lerp(sky->horizonColor, sky->topColor, 0.5f) : Color{0.8f, 0.88f, 1.0f, 1};
    Color groundC = sky ? sky->groundColor : Color{0.6f, 0.58f, 0.52f, 1};
    set3(f.ambSky, skyC.r * amb, skyC.g * amb, skyC.b * amb);
    set3(f.ambGround, groundC.r * amb, groundC.g * amb, groundC.b * amb);
    // The rim takes the sky's horizon light, so it stays visible against a dark sky.
    Color rimC = sky ? sky->horizonColor : Color{0.8f, 0.85f, 0.9f, 1};
    const float rim = 0.35f;
    set3(f.rim, rimC.r * rim, rimC.g * rim, rimC.b * rim);
    Color fogC = sky ? sky->fogColor : Color{};
    set3(f.fog, fogC.r, fogC.g, fogC.b);
    f.fog[3] = sky ? Mathf::Clamp01(sky->fog) * 0.85f : 0.0f;
    float start = sky ? std::max(sky->fogStart, 0.0f) : 0.0f;
    f.fogRange[0] = start;
    // Keeps the end beyond the start even when the sky has them reversed: 50 and 40 become 50 and
    // 50.01. The gap is several steps of 1/512, so it outlasts the rounding below.
    f.fogRange[1] = sky ? std::max(sky->fogEnd, start + 0.01f) : 1.0f;

    int n = 0;
    for (const Light* l : lights) {
        Vector3 fwd = l->transform().forward();
        Vector3 p = l->transform().position();
        float* P = f.lightPos + n * 4;
        float* C = f.lightColor + n * 4;
        float* D = f.lightDir + n * 4;
        if (l->type == LightType::Directional) {
            // The fourth value tells the kinds apart: 0 for a directional light, whose first three
            // hold a direction, 1 for a point light and 2 for the remaining kind, whose first
            // three hold a position.
            P[0] = fwd.x, P[1] = fwd.y, P[2] = fwd.z, P[3] = 0;
        } else {
            P[0] = p.x, P[1] = p.y, P[2] = p.z, P[3] = l->type == LightType::Point ? 1.0f : 2.0f;
        }
        C[0] = l->color.r * l->intensity, C[1] = l->color.g * l->intensity, C[2] = l->color.b * l->intensity;
        // The smallest range, 0.001, is rounded below to 1/512 and not to 0, so the range stays
        // positive.
        C[3] = std::max(l->range, 1e-3f);
        D[0] = fwd.x, D[1] = fwd.y, D[2] = fwd.z;
        // Cosine of half the cone: a spotAngle of 60 gives cos 30, about 0.866. The clamp keeps
        // the half angle below 90 degrees and the cosine above zero.
        D[3] = std::cos(Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
        ++n;
    }
    if (!anyLight) {
        // A soft sun from the sky's sun direction, so an unlit scene is still readable.
        Vector3 toSun = sky ? sky->sunDirection.normalized() : Vector3{0.35f, 0.7f, -0.6f}.normalized();
        if (toSun.sqrMagnitude() == 0) toSun = Vector3::up();
        // Negated because a directional slot holds the way the light travels, while toSun points
        // back at the sun. The fourth value keeps the 0 from the clearing above, which marks it
        // directional.
        set3(f.lightPos, -toSun.x, -toSun.y, -toSun.z);
        f.lightColor[0] = f.lightColor[1] = f.lightColor[2] = 0.75f;
        f.lightColor[3] = 1;
        n = 1;
    }
    f.lightCount = n;
    // The sky's colours and the sun drift a little every frame; a change smaller than a pixel's step
    // would only stop a still scene from being kept.
    auto step = [](float* v, size_t count) {
        for (size_t i = 0; i < count; ++i) v[i] = pixelStep(v[i]);
    };
    // The camera position and view matrix are not rounded, so even a slight camera move changes
    // the record.
    for (auto* v : {f.ambSky, f.ambGround, f.rim}) step(v, 3);
    step(f.fog, 4);
    step(f.fogRange, 2);
    for (auto* v : {f.lightPos, f.lightColor, f.lightDir}) step(v, kMaxLights * 4);
}

namespace {

template <typename T>
void put(std::vector<uint8_t>& to, const T& v) {
    // The bytes are copied as they lie in memory, which is valid only for trivially copyable
    // types; a pointer is recorded as its address.
    static_assert(std::is_trivially_copyable_v<T>);
    auto* b = reinterpret_cast<const uint8_t*>(&v);
    to.insert(to.end(), b, b + sizeof v);
}

}  // namespace

// Items are written in drawing order, so depth needs no entry of its own, and the normal matrix is
// left out because it follows from the model matrix.
void MeshPass::recordLook() {
    look_.clear();
    put(look_, frame_);
    for (const Item& d : items_) {
        put(look_, d.mesh);
        put(look_, d.firstIndex);
        put(look_, d.indexCount);
        put(look_, d.model.m);
        put(look_, d.colors);
        put(look_, d.queue);
        put(look_, uint8_t(d.blended) | uint8_t(d.mirrored) << 1);
        put(look_, d.outline);
        // The address alone would miss a colour or width changed in place, so the values are
        // recorded too.
        if (d.outline) {
            put(look_, d.outline->outlineColor);
            put(look_, d.outline->outlineWidth);
        }
    }
}

void MeshPass::prepare(const std::vector<MeshEntry>& entries, const std::vector<const Light*>& lights,
                       bool anyLight, const SkyRenderer* sky, const Matrix4x4& viewProj, Vector3 camPos,
                       Vector3 camFwd) {
    // recordLook reads what the two calls before it leave in items_ and frame_, so it has to come
    // last.
    collect(entries, camPos, camFwd);
    frameUniforms(lights, anyLight, sky, viewProj, camPos);
    recordLook();
}

void MeshPass::drawItem(StateCache& st, const Item& d) {
    st.bindVertexArray(d.mesh->vao);
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, d.model.data());
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, d.normal);
    glUniform4fv(u_.partColor, GLsizei(std::min<size_t>(d.mesh->parts.size(), kMaxParts)), d.colors);
    // Meshes wind clockwise on screen from the front in this left-handed view; a mirroring scale flips it.
    st.frontFace(d.mirrored ? GL_CCW : GL_CW);
    st.cullFace(GL_BACK);
    st.blend(d.blended);
    // Highlighted models mark their pixels, so their outline shows only around them.
    glStencilMask(d.outline ? 0xff : 0);
    // The last argument is an offset in bytes: firstIndex 36 becomes 144.
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * sizeof(uint32_t)));
    ++draws;
}

// The model grown along its smoothed normals, back faces only, where the model itself is not.
void MeshPass::drawOutline(StateCache& st, const Item& d) {
    Color oc = d.outline->outlineColor;
    st.bindVertexArray(d.mesh->vao);
    // The matrices are sent again because other items may have been drawn since this one.
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, d.model.data());
    glUniformMatrix3fv(u_.normalMat, 1, GL_FALSE, d.normal);
    glUniform1f(u_.inflate, d.outline->outlineWidth);
    glUniform4f(u_.color, oc.r, oc.g, oc.b, oc.a);
    st.frontFace(d.mirrored ? GL_CCW : GL_CW);
    st.cullFace(GL_FRONT);
    st.blend(oc.a < 0.999f);
    glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * sizeof(uint32_t)));
    ++outlineDraws;
}

// Binds no framebuffer and clears nothing, so the target must be bound already, with its depth and
// stencil cleared.
void MeshPass::draw(Shared& shared) {
    draws = outlineDraws = 0;
    StateCache& st = shared.state;
    st.useProgram(prog_);
    const FrameUniforms& f = frame_;
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, f.viewProj);
    glUniform3fv(u_.camPos, 1, f.camPos);
    glUniform3fv(u_.ambSky, 1, f.ambSky);
    glUniform3fv(u_.ambGround, 1, f.ambGround);
    glUniform3fv(u_.rim, 1, f.rim);
    glUniform4fv(u_.fog, 1, f.fog);
    glUniform2fv(u_.fogRange, 1, f.fogRange);
    glUniform1i(u_.lightCount, f.lightCount);
    glUniform4fv(u_.lightPos, kMaxLights, f.lightPos);
    glUniform4fv(u_.lightColor, kMaxLights, f.lightColor);
    glUniform4fv(u_.lightDir, kMaxLights, f.lightDir);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    // The mark is written only where the depth test passes, so hidden parts of a highlighted model
    // leave none.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // Alpha has its own factors so that blending over an opaque pixel keeps it opaque: source
    // alpha 0.5 over 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    outlined_.clear();
    bool opaque = true;
    auto flushOutlines = [&] {
        if (outlined_.empty()) return;
        // Waiting models have marked their pixels by now, so the outline of one does not run
        // across another. The zero mask below stops outlines from leaving marks themselves.
        glStencilFunc(GL_NOTEQUAL, 1, 0xff);
        glStencilMask(0);
        glUniform1i(u_.unlit, 1);
        for (const Item* d : outlined_) drawOutline(st, *d);
        glUniform1i(u_.unlit, 0);
        glStencilFunc(GL_ALWAYS, 1, 0xff);
        outlined_.clear();
    };
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    // With A opaque and outlined, B opaque and C blended and outlined, the order is A, B, outline
    // of A, C, outline of C. Once something has blended, each outline follows its own item.
    for (const Item& d : items_) {
        // Outlines of opaque models go on once all of those are drawn, before anything blends over them.
        if (opaque && d.blended) {
            flushOutlines();
            opaque = false;
        }
        drawItem(st, d);
        if (d.outline) {
            outlined_.push_back(&d);
            if (!opaque) flushOutlines();
        }
    }
    // Without a blended item the loop never flushes, so the outlines of an opaque scene are drawn
    // here.
    flushOutlines();
    // Clearing the stencil buffer obeys this mask; left at 0, a later glClear would keep the old
    // marks.
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
    st.blend(false);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace engine::render::gl
