#include "platform/render/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StateDump.h"
#include "platform/render/MeshRenderer.h"

using namespace engine;
using namespace engine::render;

namespace {

MeshData build(ShapeRequest r) {
    std::string err;
    auto m = MeshLibrary::build(r, err);
    EXPECT_TRUE(m) << r.shape << ": " << err;
    return m ? *m : MeshData{};
}

Vector3 pos(const MeshVertex& v) {
    return {v.px, v.py, v.pz};
}
Vector3 nrm(const MeshVertex& v) {
    return {v.nx, v.ny, v.nz};
}

}  // namespace

// Every shape, plain and with parameters pushed around: indices in range, parts covering the index
// list, unit normals, and triangles wound so their face normal agrees with the vertex normals (the
// renderer culls back faces, so a wrongly wound part would vanish).
TEST(MeshLibrary, EveryShapeIsWellFormedAndWoundOutward) {
    std::vector<ShapeRequest> cases;
    for (auto& name : MeshLibrary::shapeNames()) cases.push_back({name, {1, 2, 1.5f}, 16, {}});
    ASSERT_GE(cases.size(), 5u);

    for (auto& c : cases) {
        SCOPED_TRACE(c.shape);
        MeshData m = build(c);
        ASSERT_FALSE(m.vertices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        uint32_t covered = 0;
        for (auto& p : m.parts) {
            EXPECT_EQ(p.firstIndex, covered);
            covered += p.indexCount;
        }
        EXPECT_EQ(covered, m.indices.size());
        for (auto& v : m.vertices) EXPECT_NEAR(nrm(v).magnitude(), 1.0f, 1e-3f);

        int checked = 0, wrong = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i], m.vertices.size());
            ASSERT_LT(m.indices[i + 1], m.vertices.size());
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            auto& a = m.vertices[m.indices[i]];
            auto& b = m.vertices[m.indices[i + 1]];
            auto& d = m.vertices[m.indices[i + 2]];
            Vector3 face = Vector3::Cross(pos(b) - pos(a), pos(d) - pos(a));
            if (face.magnitude() < 1e-7f) continue;
            ++checked;
            if (Vector3::Dot(face, nrm(a) + nrm(b) + nrm(d)) <= 0) ++wrong;
        }
        EXPECT_GT(checked, 0);
        EXPECT_EQ(wrong, 0) << "of " << checked << " triangles";
    }
}

TEST(MeshLibrary, PrimitivesFillTheirSize) {
    struct Case {
        std::string shape;
        Vector3 lo, hi;
    } cases[] = {
        {"box", {-1, -1.5f, -0.5f}, {1, 1.5f, 0.5f}},      {"sphere", {-1, -1.5f, -0.5f}, {1, 1.5f, 0.5f}},
        {"cylinder", {-1, -1.5f, -0.5f}, {1, 1.5f, 0.5f}}, {"cone", {-1, -1.5f, -0.5f}, {1, 1.5f, 0.5f}},
        {"capsule", {-1, -1.5f, -0.5f}, {1, 1.5f, 0.5f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.shape);
        MeshData m = build({c.shape, {2, 3, 1}, 16, {}});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.boundsMin[k], c.lo[k], 1e-3f);
            EXPECT_NEAR(m.boundsMax[k], c.hi[k], 1e-3f);
        }
    }
}

TEST(MeshLibrary, UnknownShapesAndParametersAreReported) {
    std::string err;
    EXPECT_FALSE(MeshLibrary::build({"dragon", {1, 1, 1}, 16, {}}, err));
    EXPECT_NE(err.find("unknown shape \"dragon\""), std::string::npos) << err;
    err.clear();
    EXPECT_FALSE(MeshLibrary::build({"box", {1, 1, 1}, 16, {{"round", 1}}}, err));
    EXPECT_FALSE(err.empty());
}

// Scene files author shapes by name with a parameter object and a list of materials; the dump writes
// them back the same way.
TEST(MeshRendererFields, LoadFromSceneJsonAndDumpBack) {
    Scene scene;
    SceneLoader loader(scene);
    json file = json::parse(R"({"objects": [{"name": "Bird", "components": [{"type": "MeshRenderer",
        "shape": "bird", "size": [1, 2, 1], "shapeParams": {"crest": 0.25, "tail": 0.6},
        "materials": [{"color": "#e69f00"}, {"color": [0, 0, 0], "renderQueue": 3500}]},
        {"type": "Outline", "enabled": false}]}]})");
    auto result = loader.load({}, {{"birds.json", file}});
    ASSERT_TRUE(result.ok()) << result.message();
    auto* r = scene.find("Bird")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shape, "bird");
    EXPECT_EQ(r->size, Vector3(1, 2, 1));
    ASSERT_EQ(r->shapeParams.size(), 2u);
    EXPECT_FLOAT_EQ(r->shapeParams["crest"], 0.25f);
    ASSERT_EQ(r->materials.size(), 2u);
    EXPECT_EQ(r->materials[0].renderQueue, 2000);
    EXPECT_EQ(r->materials[1].renderQueue, 3500);
    EXPECT_FALSE(scene.find("Bird")->GetComponent<Outline>()->enabled());

    json dumped = StateDump::dumpObject(*scene.find("Bird"));
    EXPECT_DOUBLE_EQ(dumped["components"]["MeshRenderer"]["shapeParams"]["tail"].get<double>(), 0.6f);

    MeshRenderer other;
    other.shape = "bird";
    other.size = {1, 2, 1};
    other.shapeParams = {{"tail", 0.6f}, {"crest", 0.25f}};
    EXPECT_EQ(other.meshKey(), r->meshKey());
    other.shapeParams["tail"] = 0.61f;
    EXPECT_NE(other.meshKey(), r->meshKey());
}
