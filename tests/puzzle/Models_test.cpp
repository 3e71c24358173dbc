#include "puzzle/Models.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/render/MeshLibrary.h"

using namespace engine;
using namespace engine::render;

namespace {

MeshData build(ShapeRequest r) {
    registerPuzzleModels();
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

// Every model, plain and with parameters pushed around: indices in range, parts covering the index
// list, unit normals, and triangles wound so their face normal agrees with the vertex normals (the
// renderer culls back faces, so a wrongly wound part would vanish).
TEST(PuzzleModels, EveryModelIsWellFormedAndWoundOutward) {
    std::vector<ShapeRequest> cases;
    for (const char* name : {"trunk", "branch", "crown", "bird"})
        cases.push_back({name, {1, 2, 1.5f}, 16, {}});
    cases.push_back(
        {"bird", {1, 1, 1}, 12, {{"crest", 0.3f}, {"tail", 0.8f}, {"tailUp", 1}, {"beak", 0.4f}}});
    cases.push_back({"bird", {1, 1, 1}, 8, {{"wings", 0}, {"tail", 0}, {"belly", 0}}});
    cases.push_back({"branch", {3, 0.3f, 0.3f}, 10, {{"twigs", 8}, {"leaves", 0}}});
    cases.push_back({"crown", {3, 2, 3}, 10, {{"blobs", 20}, {"seed", 5}}});
    cases.push_back({"trunk", {1, 8, 1}, 16, {{"bend", -0.3f}, {"flare", 0}}});
    ASSERT_GE(cases.size(), 9u);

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

// The composed models sit where scene authors expect them: trunks stand on the origin, branches reach
// out along +X, birds stand on their feet and look along +Z with the tail behind.
TEST(PuzzleModels, FaceTheDocumentedWay) {
    MeshData trunk = build({"trunk", {1, 6, 1}, 16, {}});
    // The bend tilts the end rings a little.
    EXPECT_NEAR(trunk.boundsMin.y, 0, 0.02f);
    EXPECT_NEAR(trunk.boundsMax.y, 6, 0.1f);

    MeshData branch = build({"branch", {4, 0.3f, 0.3f}, 12, {{"leaves", 0}}});
    EXPECT_GT(branch.boundsMin.x, -0.2f);
    EXPECT_NEAR(branch.boundsMax.x, 4, 0.25f);

    MeshData bird = build({"bird", {1, 1, 1}, 12, {}});
    EXPECT_NEAR(bird.boundsMin.y, 0, 0.02f);
    EXPECT_GT(bird.boundsMax.y, 0.8f);
    EXPECT_LT(bird.boundsMax.y, 1.1f);
    // The beak (slot 1) reaches furthest forward.
    float beakZ = -1e9f, bodyZ = -1e9f;
    for (auto& p : bird.parts)
        for (uint32_t i = p.firstIndex; i < p.firstIndex + p.indexCount; ++i) {
            float z = bird.vertices[bird.indices[i]].pz;
            (p.slot == 1 ? beakZ : bodyZ) = std::max(p.slot == 1 ? beakZ : bodyZ, z);
        }
    EXPECT_GT(beakZ, bodyZ);
    EXPECT_LT(bird.boundsMin.z, -0.6f);  // the tail

    MeshData crested = build({"bird", {1, 1, 1}, 12, {{"crest", 0.3f}}});
    EXPECT_GT(crested.boundsMax.y, bird.boundsMax.y + 0.15f);
}

TEST(PuzzleModels, BirdPartsUseTheirSlotsWithFallbacks) {
    MeshData bird = build({"bird", {1, 1, 1}, 12, {{"crest", 0.2f}}});
    std::map<int, const MeshPart*> bySlot;
    for (auto& p : bird.parts) bySlot[p.slot] = &p;
    ASSERT_EQ(bySlot.size(), 4u);
    EXPECT_FALSE(bySlot[0]->fallbackColor);
    EXPECT_TRUE(bySlot[1]->fallbackColor);   // beak and legs
    EXPECT_TRUE(bySlot[2]->fallbackColor);   // eyes
    EXPECT_FALSE(bySlot[3]->fallbackColor);  // crest, tail, wings: the body's colour, darker
    EXPECT_EQ(bySlot[3]->fallbackSlot, 0);
    EXPECT_LT(bySlot[3]->fallbackShade, 1);
}

TEST(PuzzleModels, UnknownParametersListTheKnownOnes) {
    registerPuzzleModels();
    std::string err;
    EXPECT_FALSE(MeshLibrary::build({"bird", {1, 1, 1}, 16, {{"horns", 1}}}, err));
    EXPECT_NE(err.find("\"horns\""), std::string::npos) << err;
    EXPECT_NE(err.find("crest"), std::string::npos) << "lists the known parameters: " << err;
}
