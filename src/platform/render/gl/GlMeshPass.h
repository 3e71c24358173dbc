#pragma once
// The lit meshes in render-queue order. Each model's parts draw in one call, their colours picked per
// vertex from the part colours; opaque models draw near to far, then the outlines of highlighted ones
// around their silhouettes (the stencil keeps them off the models), then blended models far to near.
// They draw into a layer of their own, clear where no mesh is, which is kept while they look the same
// and laid over the sky each frame the sky changes: a software rasteriser lays a layer over far faster
// than it draws the meshes again.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/gl/GlCommon.h"

namespace engine {
class Light;
class MeshRenderer;
class Outline;
class SkyRenderer;
}  // namespace engine

namespace engine::render::gl {

constexpr int kMaxLights = 8;
constexpr int kMaxParts = 8;

struct MeshEntry {
    const MeshRenderer* renderer;
    const Outline* outline;
    uint32_t order;
};

class MeshPass {
  public:
    std::string init();
    ~MeshPass();
    // Works out what the frame's meshes look like, from the entries, the lights, the sky and the view.
    void prepare(const std::vector<MeshEntry>& entries, const std::vector<const Light*>& lights,
                 bool anyLight, const SkyRenderer* sky, const Matrix4x4& viewProj, Vector3 camPos,
                 Vector3 camFwd);
    // Draws what prepare() found into the layer (w x h), unless the layer already shows it; whether it
    // drew.
    bool update(Shared& shared, int w, int h);
    // Lays the layer over framebuffer `target`, of the layer's size.
    void layOver(Shared& shared, GLuint target);
    // Frees the layer, for frames without a camera.
    void release();
    int draws = 0, outlineDraws = 0;
    int meshesOnGpu() const { return int(meshes_.size()); }

  private:
    struct GpuMesh {
        bool ok = false;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<MeshPart> parts;
    };
    struct Item {
        const GpuMesh* mesh;
        const Outline* outline;
        uint32_t firstIndex, indexCount;
        Matrix4x4 model;
        float normal[9];
        float colors[kMaxParts * 4];
        int queue;
        bool blended, mirrored;
        float depth;     // along the view, for front-to-back order within a queue
        uint32_t order;  // scene order, keeps the sort stable
    };
    // The values of the uniforms shared by the whole frame.
    struct FrameUniforms {
        float viewProj[16];
        float camPos[3], ambSky[3], ambGround[3], rim[3], fog[4], fogRange[2];
        int lightCount;
        float lightPos[kMaxLights * 4], lightColor[kMaxLights * 4], lightDir[kMaxLights * 4];
    };
    const GpuMesh& mesh(const MeshRenderer& r);
    void collect(const std::vector<MeshEntry>& entries, Vector3 camPos, Vector3 camFwd);
    void frameUniforms(const std::vector<const Light*>& lights, bool anyLight, const SkyRenderer* sky,
                       const Matrix4x4& viewProj, Vector3 camPos);
    void recordLook();
    void draw(Shared& shared);
    void drawItem(StateCache& st, const Item& d);
    void drawOutline(StateCache& st, const Item& d);

    GLuint prog_ = 0, layerProg_ = 0;
    GLint layerTex_ = -1;
    Target layer_;
    struct {
        GLint model, normalMat, viewProj, inflate, color, partColor, unlit, camPos, ambSky, ambGround, rim,
            lightCount, lightPos, lightColor, lightDir, fog, fogRange;
    } u_{};
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<Item> items_;
    std::vector<const Item*> outlined_;
    FrameUniforms frame_{};
    // What prepare() found, as plain values (equal looks draw equal pixels), and what the layer shows.
    std::vector<uint8_t> look_, drawnLook_;
};

}  // namespace engine::render::gl
