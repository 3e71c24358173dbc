#pragma once
// The lit meshes in render-queue order. Each model's parts draw in one call, their colours picked per
// vertex from the part colours; opaque models draw near to far, then the outlines of highlighted ones
// around their silhouettes (the stencil keeps them off the models), then blended models far to near.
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
    // What prepare() found, as plain values: two frames with equal looks draw equal pixels.
    const std::vector<uint8_t>& look() const { return look_; }
    // Whether any part blends over what is behind it.
    bool anyBlended() const {
        for (const Item& d : items_)
            if (d.blended) return true;
        return false;
    }
    // Draws what prepare() found into the bound framebuffer.
    void draw(Shared& shared);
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
    void drawItem(StateCache& st, const Item& d);
    void drawOutline(StateCache& st, const Item& d);

    GLuint prog_ = 0;
    struct {
        GLint model, normalMat, viewProj, inflate, color, partColor, unlit, camPos, ambSky, ambGround, rim,
            lightCount, lightPos, lightColor, lightDir, fog, fogRange;
    } u_{};
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::vector<Item> items_;
    std::vector<const Item*> outlined_;
    FrameUniforms frame_{};
    std::vector<uint8_t> look_;
};

}  // namespace engine::render::gl
