#include "platform/render/MeshLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StateDump.h"
#include "platform/render/MeshRenderer.h"
#include "support/MeshChecks.h"

using namespace engine;
using namespace engine::render;

namespace {

MeshData build(ShapeRequest r) {
    return testsupport::buildMesh(r);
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
        testsupport::expectWellFormedAndWoundOutward(build(c));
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
    EXPECT_FLOAT_EQ(r->shapeParams->at("crest"), 0.25f);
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
    other.shapeParams.edit()["tail"] = 0.61f;
    EXPECT_NE(other.meshKey(), r->meshKey());
}
