#pragma once
// Checks shared by the tests of the engine's shapes and of the game's models.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/MeshLibrary.h"

namespace testsupport {

inline engine::render::MeshData buildMesh(const engine::render::ShapeRequest& r) {
    std::string err;
    auto m = engine::render::MeshLibrary::build(r, err);
    EXPECT_TRUE(m) << r.shape << ": " << err;
    return m ? *m : engine::render::MeshData{};
}

inline engine::Vector3 vertexPosition(const engine::render::MeshVertex& v) {
    return {v.px, v.py, v.pz};
}
inline engine::Vector3 vertexNormal(const engine::render::MeshVertex& v) {
    return {v.nx, v.ny, v.nz};
}

// Indices in range, parts covering the index list, unit normals, and triangles wound so their face
// normal agrees with the vertex normals (the renderer culls back faces, so a wrongly wound part would
// vanish).
inline void expectWellFormedAndWoundOutward(const engine::render::MeshData& m) {
    using engine::Vector3;
    ASSERT_FALSE(m.vertices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    uint32_t covered = 0;
    for (auto& p : m.parts) {
        EXPECT_EQ(p.firstIndex, covered);
        covered += p.indexCount;
    }
    EXPECT_EQ(covered, m.indices.size());
    for (auto& v : m.vertices) EXPECT_NEAR(vertexNormal(v).magnitude(), 1.0f, 1e-3f);

    int checked = 0, wrong = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i], m.vertices.size());
        ASSERT_LT(m.indices[i + 1], m.vertices.size());
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        auto& a = m.vertices[m.indices[i]];
        auto& b = m.vertices[m.indices[i + 1]];
        auto& d = m.vertices[m.indices[i + 2]];
        Vector3 face =
            Vector3::Cross(vertexPosition(b) - vertexPosition(a), vertexPosition(d) - vertexPosition(a));
        if (face.magnitude() < 1e-7f) continue;
        ++checked;
        if (Vector3::Dot(face, vertexNormal(a) + vertexNormal(b) + vertexNormal(d)) <= 0) ++wrong;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << "of " << checked << " triangles";
}

}  // namespace testsupport
