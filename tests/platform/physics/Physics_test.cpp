/*
 * Casts rays at colliders in small scenes and compares what is hit, how far away and on which
 * side, then checks the world-space boxes that colliders report. The box helper puts named cubes
 * into a scene, and hitName turns a raycast into the name of the object hit, so most ray tests
 * reduce to comparing strings. The tests build a local Scene for each test or table row, and
 * Physics::Raycast takes no scene argument, so colliders of a scene that has ended must not
 * linger. Ticks are needed only where destruction is delayed or a kept hit is examined.
 */
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using namespace engine;

namespace {

void expectVec(Vector3 got, Vector3 want, float eps, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// The position is in world space even under a parent, while size is the collider's own and is
// still multiplied by the scales of the object and its parents.
GameObject* box(Scene& s, const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1},
                GameObject* parent = nullptr) {
    GameObject* o = s.createObject(name, parent);
    o->transform().setPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

// A miss gives an empty string, so the objects in these tests need names that are not empty.
std::string hitName(const Ray& ray, float maxDistance = INFINITY) {
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, maxDistance)) return "";
    return hit.gameObject()->name;
}

const Ray alongZ{{0, 0, 0}, {0, 0, 1}};

}  // namespace

TEST(Raycast, NearestHitWhateverTheSceneOrder) {
    // Boxes of size 1 at z = 5, 10 and 15: their near faces are at 4.5, 9.5 and 14.5.
    struct Case {
        std::vector<int> order;  // scene order of the boxes by z / 5
        float maxDistance;
        int disabled, inactive;  // box number or 0
        std::string want;
    };
    // In the last row box 1 is disabled and box 2 inactive, which leaves the face at 14.5 as the
    // nearest; the limit of 12 stops short of it, so nothing is hit.
    const Case cases[] = {
        {{1, 2, 3}, INFINITY, 0, 0, "z5"},  {{3, 2, 1}, INFINITY, 0, 0, "z5"},
        {{2, 3, 1}, INFINITY, 0, 0, "z5"},  {{1, 2, 3}, 4.4f, 0, 0, ""},  // short of the first face
        {{1, 2, 3}, 4.5f, 0, 0, "z5"},                                    // exactly at it
        {{3, 1, 2}, INFINITY, 1, 0, "z10"}, {{3, 1, 2}, INFINITY, 0, 1, "z10"},
        {{1, 2, 3}, INFINITY, 1, 2, "z15"}, {{1, 2, 3}, 12, 1, 2, ""},
    };
    for (const Case& c : cases) {
        Scene s;
        // Four slots for three boxes: the box number is the index, and 0 stays free to mean that
        // no box is changed.
        std::vector<GameObject*> byZ(4);
        for (int k : c.order) byZ[size_t(k)] = box(s, "z" + std::to_string(k * 5), {0, 0, float(k * 5)});
        // A collider can drop out in two ways, by its own switch or by its object's, and the ray
        // must skip both.
        if (c.disabled) byZ[size_t(c.disabled)]->GetComponent<BoxCollider>()->setEnabled(false);
        if (c.inactive) byZ[size_t(c.inactive)]->SetActive(false);
        EXPECT_EQ(hitName(alongZ, c.maxDistance), c.want)
            << "order " << c.order[0] << c.order[1] << c.order[2] << " max " << c.maxDistance;
    }
}

TEST(Raycast, HitCarriesColliderObjectPointNormalAndDistance) {
    Scene s;
    // Size 2 around z = 10 puts the near face at 9, and around x = 1 it reaches from 0 to 2. The
    // ray from z = 0 therefore travels 9, and one at x = 2.01 passes beside it.
    GameObject* target = box(s, "target", {1, 2, 10}, {2, 2, 2});
    target->tag = "branch";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{1, 2, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider.get(), target->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.gameObject(), target);
    EXPECT_EQ(hit.transform(), &target->transform());
    EXPECT_TRUE(hit.collider->CompareTag("branch"));
    EXPECT_NEAR(hit.distance, 9, 1e-5f);
    expectVec(hit.point, {1, 2, 9}, 1e-5f);
    expectVec(hit.normal, {0, 0, -1}, 1e-5f);

    // Missing by a hair beside it, and a ray pointing away.
    EXPECT_FALSE(Physics::Raycast({{2.01f, 2, 0}, {0, 0, 1}}, hit));
    EXPECT_FALSE(Physics::Raycast({{1, 2, 0}, {0, 0, -1}}, hit));
}

TEST(Raycast, TurnedScaledAndNestedShapes) {
    struct Case {
        const char* what;
        Ray ray;
        float wantDistance;  // negative: no hit
        Vector3 wantNormal;
    };
    // One scene holds the shapes, spread out so that the one a row names is the first its ray can
    // meet.
    Scene s;
    // A unit box stretched to 2 along its x, then turned a quarter about y: 2 deep along world z.
    GameObject* turned = box(s, "turned", {0, 0, 0});
    turned->transform().setLocalScale({2, 1, 1});
    // The half sizes become 0.5 along world x and 1 along world z. A ray from z = -10 thus travels
    // 9, one from x = -10 travels 9.5, and one at x = 0.6 goes past.
    turned->transform().setRotation(Quaternion::Euler(0, 90, 0));
    // A box under a scaled parent at x = 20: the parent doubles it.
    GameObject* parent = s.createObject("parent");
    parent->transform().setPosition({20, 0, 0});
    parent->transform().setLocalScale({2, 2, 2});
    // Placed at world x = 20 whatever the parent's scale. Doubled, it reaches from 19 to 21, so
    // the ray at x = 20.9 still lands on its top, 9 below the start.
    box(s, "child", {20, 0, 0}, {1, 1, 1}, parent);
    // A sphere of radius 0.5 scaled by 3 at x = -20, offset by its centre.
    GameObject* ball = s.createObject("ball");
    ball->transform().setPosition({-20, 0, 0});
    ball->transform().setLocalScale({1, 3, 1});
    auto* sphere = ball->AddComponent<SphereCollider>();
    // The sphere stays round and takes the largest axis scale, so its radius is 1.5 along x and z
    // too. The centre is scaled as well, from y = 1 to y = 3; the ray at y = 0.5 passes 2.5 from
    // it and misses.
    sphere->center = {0, 1, 0};
    // A branch-like mesh collider turned 30 degrees about z at y = 20.
    GameObject* branch = s.createObject("branch");
    branch->transform().SetPositionAndRotation({0, 20, 0}, Quaternion::Euler(0, 0, 30));
    auto* mesh = branch->AddComponent<MeshCollider>();
    mesh->center = {3, 0, 0};
    // Centre 3 and length 6 make the shape run from its pivot to 6 along its own x. The rows aim
    // 5.5 and 6.5 along that turned axis (0.5236 is 30 degrees in radians), just short of the tip
    // and just past it. Half the depth is 0.25, hence the distance 9.75.
    mesh->size = {6, 0.5f, 0.5f};

    // In the last row the direction has length 7, yet the distance must come out as 9 world units,
    // not 9 / 7.
    const Case cases[] = {
        {"turned along z", {{0, 0, -10}, {0, 0, 1}}, 9, {0, 0, -1}},
        {"turned along x", {{-10, 0, 0}, {1, 0, 0}}, 9.5f, {-1, 0, 0}},
        {"turned beside", {{0.6f, 0, -10}, {0, 0, 1}}, -1, {}},
        {"child along z", {{20, 0, -10}, {0, 0, 1}}, 9, {0, 0, -1}},
        {"child from above", {{20.9f, 10, 0}, {0, -1, 0}}, 9, {0, 1, 0}},
        {"sphere", {{-20, 3, -10}, {0, 0, 1}}, 10 - 1.5f, {0, 0, -1}},  // radius 1.5, centre at y 3
        {"sphere missed", {{-20, 0.5f, -10}, {0, 0, 1}}, -1, {}},
        {"mesh near its tip",
         {{std::cos(0.5236f) * 5.5f, 20 + std::sin(0.5236f) * 5.5f, -10}, {0, 0, 1}},
         9.75f,
         {0, 0, -1}},
        {"mesh past its tip",
         {{std::cos(0.5236f) * 6.5f, 20 + std::sin(0.5236f) * 6.5f, -10}, {0, 0, 1}},
         -1,
         {}},
        {"unnormalised direction", {{0, 0, -10}, {0, 0, 7}}, 9, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.ray, hit);
        // Stops the test on a mismatch, since the distance and normal of a hit that did not happen
        // mean nothing.
        ASSERT_EQ(got, c.wantDistance >= 0) << c.what;
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.wantDistance, 1e-3f) << c.what;
        expectVec(hit.normal, c.wantNormal, 1e-3f, c.what);
    }
}

TEST(Raycast, ARayStartingInsideAShapeGoesOnToTheNext) {
    Scene s;
    // Reaches from -2 to 2 around the ray's start. If faces counted from the inside, its far face
    // at z = 2 would win over the box beyond.
    box(s, "around", {0, 0, 0}, {4, 4, 4});
    box(s, "beyond", {0, 0, 10});
    EXPECT_EQ(hitName(alongZ), "beyond");
}

TEST(Raycast, TriggersAreHit) {
    Scene s;
    box(s, "trigger", {0, 0, 5})->GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(hitName(alongZ), "trigger");
}

TEST(Raycast, EqualDistancesGoToTheFirstInSceneOrder) {
    Scene s;
    // Both near faces lie at 4.5, so a later collider must be strictly nearer to replace one
    // already found.
    box(s, "first", {0, 0, 5});
    box(s, "second", {0, 0, 5});
    EXPECT_EQ(hitName(alongZ), "first");
}

TEST(Raycast, DestroyedCollidersAreGoneAtOnce) {
    enum class What { Collider, Object, Parent, DelayedCollider };
    struct Case {
        What what;
        bool goneAtOnce;
    };
    for (Case c : {Case{What::Collider, true}, Case{What::Object, true}, Case{What::Parent, true},
                   Case{What::DelayedCollider, false}}) {
        Scene s;
        GameObject* parent = s.createObject("parent");
        GameObject* near = box(s, "near", {0, 0, 5}, {1, 1, 1}, parent);
        // Stands behind the near box, so its name shows that the near one no longer blocks the
        // ray.
        box(s, "far", {0, 0, 10});
        switch (c.what) {
            case What::Collider:
                s.Destroy(near->GetComponent<BoxCollider>());
                break;
            case What::Object:
                s.Destroy(near);
                break;
            case What::Parent:
                // The collider belongs to a child here, so destroying the parent has to take the
                // whole subtree out of raycasts.
                s.Destroy(parent);
                break;
            case What::DelayedCollider:
                // Due after 0.5 s: still hit right away and after the tick of 0.1, gone once the
                // second tick brings the time to 0.6.
                s.Destroy(near->GetComponent<BoxCollider>(), 0.5f);
                break;
        }
        // Asked before any tick, so an immediate Destroy has to hide the collider within the same
        // frame.
        EXPECT_EQ(hitName(alongZ), c.goneAtOnce ? "far" : "near") << int(c.what);
        s.tick(0.1f);
        EXPECT_EQ(hitName(alongZ), c.goneAtOnce ? "far" : "near") << int(c.what);
        s.tick(0.5f);
        EXPECT_EQ(hitName(alongZ), "far") << int(c.what);
    }
}

TEST(Raycast, AHitKeptAfterItsColliderIsDestroyedTestsFalse) {
    Scene s;
    GameObject* o = box(s, "bird", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(alongZ, hit));
    s.Destroy(o);
    s.tick(0.1f);
    // The hit refers to its collider without keeping it alive, and gameObject() then gives null
    // instead of a dangling pointer.
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.gameObject(), nullptr);
}

TEST(ColliderBounds, FollowRotationScaleAndParents) {
    struct Case {
        const char* what;
        Vector3 center, size, position, euler, scale;
        Vector3 parentScale;
        Vector3 wantCenter, wantExtents;
    };
    const float r2 = std::sqrt(2.0f);
    // For the quarter turn, size {2, 4, 6} under scale {1, 2, 1} has half sizes {1, 4, 3}. Turning
    // about y swaps x and z to {3, 4, 1} and carries the centre offset from +x to -z, giving {10,
    // 0, -1}. A negative scale mirrors the centre, but the extents stay positive.
    const Case cases[] = {
        {"plain", {0, 0, 0}, {2, 4, 6}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {"quarter turn",
         {1, 0, 0},
         {2, 4, 6},
         {10, 0, 0},
         {0, 90, 0},
         {1, 2, 1},
         {1, 1, 1},
         {10, 0, -1},
         {3, 4, 1}},
        {"eighth turn",
         {0, 0, 0},
         {2, 2, 2},
         {0, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         {1, 1, 1},
         {0, 0, 0},
         {r2, 1, r2}},
        {"negative scale",
         {1, 0, 0},
         {2, 2, 2},
         {0, 0, 0},
         {0, 0, 0},
         {-1, 1, 1},
         {1, 1, 1},
         {-1, 0, 0},
         {1, 1, 1}},
        {"scaled parent",
         {0, 0, 0},
         {1, 1, 1},
         {1, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {2, 2, 2},
         {1, 0, 0},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        Scene s;
        GameObject* parent = s.createObject("parent");
        parent->transform().setLocalScale(c.parentScale);
        GameObject* o = s.createObject("o", parent);
        o->transform().setLocalScale(c.scale);
        // Comes after the parent's scale is set: the position is in world space, and scaling the
        // parent afterwards would move the object.
        o->transform().SetPositionAndRotation(c.position, Quaternion::Euler(c.euler));
        auto* col = o->AddComponent<BoxCollider>();
        col->center = c.center;
        col->size = c.size;
        Bounds b = col->bounds();
        expectVec(b.center, c.wantCenter, 1e-4f, c.what);
        expectVec(b.extents, c.wantExtents, 1e-4f, c.what);
        expectVec(b.size(), c.wantExtents * 2, 1e-4f, c.what);
        expectVec(b.min(), c.wantCenter - c.wantExtents, 1e-4f, c.what);
        expectVec(b.max(), c.wantCenter + c.wantExtents, 1e-4f, c.what);
    }
}

TEST(ColliderBounds, SphereAndSwitchedOffColliders) {
    Scene s;
    GameObject* o = s.createObject("ball");
    o->transform().setPosition({1, 1, 1});
    o->transform().setLocalScale({1, 3, 2});
    auto* sphere = o->AddComponent<SphereCollider>();
    // The largest scale, 3, applies to the whole sphere: 0.5 x 3 = 1.5 on each axis.
    expectVec(sphere->bounds().extents, {1.5f, 1.5f, 1.5f}, 1e-5f);
    expectVec(sphere->bounds().center, {1, 1, 1}, 1e-5f);
    sphere->setEnabled(false);
    // A collider that is off reports a default Bounds, not the last one it had.
    EXPECT_EQ(sphere->bounds(), Bounds{});
    sphere->setEnabled(true);
    o->SetActive(false);
    EXPECT_EQ(sphere->bounds(), Bounds{});
}
