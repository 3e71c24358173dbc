/*
 * Checks the angle, vector, quaternion and camera maths against tables of known results. The
 * tables fix the conventions the rest depends on: degrees for Euler angles, radians for turning a
 * vector, a left-handed frame with Y up, and screen pixels counted from the bottom left. Results
 * are compared within a tolerance through two helpers, one for components and one for rotations.
 * Where a result is not unique, such as the split of angles when looking straight up, the tests
 * compare properties or whole rotations instead.
 */
#include "platform/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/math/Mathf.h"

using namespace engine;

namespace {

// The default tolerance; tests whose values pass through more steps or larger numbers give a wider
// one.
constexpr float kEps = 1e-4f;

void expectVec(Vector3 got, Vector3 want, float eps = kEps, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Same rotation (q and -q are one rotation).
void expectRot(Quaternion got, Quaternion want, const std::string& what = "") {
    // The dot product is the cosine of half the angle between the rotations, so this bound accepts
    // a difference of about half a degree. Taking the absolute value makes the sign of the
    // quaternion irrelevant.
    EXPECT_GT(std::fabs(Quaternion::Dot(got, want)), 1 - 1e-5f) << what;
}

std::string str(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

// Results lie above -180 and up to 180 inclusive. From 300 to 90 the plain difference is -210, and
// adding a turn gives 150; from 0 to 181 it is 181, and taking one off gives -179.
TEST(Mathf, DeltaAngleIsTheShortestSignedDifference) {
    struct Case {
        float current, target, want;
    };
    const Case cases[] = {
        {300, 90, 150},   // the short way through 0
        {90, 300, -150},  //
        {0, 180, 180},    // half a turn is +180 from either side
        {180, 0, 180},    //
        {0, -180, 180},   //
        {0, 181, -179},   //
        {350, 10, 20},    //
        {10, 370, 0},     // whole turns drop out
        {-720, 45, 45},   //
        {0, 540, 180},    //
        {45.5f, 45.5f, 0}, {270, 90, 180}, {-90, 90, 180},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.want, kEps) << c.current << " -> " << c.target;
}

TEST(Mathf, MoveTowardsAndRepeat) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, 10, 2), 7);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, 10, 20), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 5, 2), 8);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, 10, 0), 5);
    // The result takes the sign of the length, unlike fmod, which would leave -210 as it is.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-210, 360), 150);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5);
}

// A vector of length 1e-5 or less becomes zero instead of being divided by a tiny number, so
// callers can get a zero vector back.
TEST(Vector3Test, NormalisedIsZeroAtOrBelowTheThreshold) {
    struct Case {
        Vector3 v, want;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, 0}, {0, 0, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}},                                  // exactly the threshold
        {{0, 9e-6f, 0}, {0, 0, 0}},   {{0, 0, 1.2e-5f}, {0, 0, 1}},  // just above it
        {{-2, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) expectVec(c.v.normalized(), c.want, 1e-6f, str(c.v));
}

TEST(Vector3Test, MoveTowardsStopsAtTheTarget) {
    struct Case {
        Vector3 current, target;
        float maxDelta;
        Vector3 want;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, 10, {10, 0, 0}},  // exactly the distance
        {{0, 0, 0}, {10, 0, 0}, 25, {10, 0, 0}},  // never past it
        {{1, 2, 3}, {1, 2, 3}, 1, {1, 2, 3}},     // already there
        {{0, 0, 0}, {3, 4, 0}, 2.5f, {1.5f, 2, 0}},
        {{0, 0, 0}, {10, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
        expectVec(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.want, kEps,
                  str(c.current) + "->" + str(c.target));
}

TEST(Vector3Test, RotateTowardsTurnsByAtMostTheAngleAndKeepsTheLength) {
    const float q = Mathf::PI / 4;
    // A vector of length 2 turned by 45 degrees has both components at 2 * cos(45), which is the
    // square root of 2. The target's length of 5 plays no part.
    const float r2 = std::sqrt(2.0f);
    struct Case {
        Vector3 current, target;
        float maxRadians;
        Vector3 want;
    };
    const Case cases[] = {
        {{2, 0, 0}, {0, 0, 5}, q, {r2, 0, r2}},            // 45 of 90 degrees, length stays 2
        {{2, 0, 0}, {0, 0, 5}, 10, {0, 0, 2}},             // within reach: the target's direction
        {{0, 0, 3}, {0, 3, 3}, 0, {0, 0, 3}},              // no turn allowed
        {{0, 0, 1}, {1, 0, 0}, Mathf::PI / 2, {1, 0, 0}},  // exactly the angle
    };
    for (const Case& c : cases)
        expectVec(Vector3::RotateTowards(c.current, c.target, c.maxRadians, 0), c.want, kEps,
                  str(c.current) + "->" + str(c.target));

    // Opposite directions: turns off the line through some perpendicular, by the angle asked.
    Vector3 v = Vector3::RotateTowards({1, 0, 0}, {-1, 0, 0}, Mathf::PI / 2, 0);
    // Many perpendicular directions are equally right here, so length and angle are checked rather
    // than one fixed vector.
    EXPECT_NEAR(v.magnitude(), 1, kEps);
    EXPECT_NEAR(Vector3::Angle(v, {1, 0, 0}), 90, 1e-2f);
}

// Each row turns one axis vector by right angles, so a wrong order or sign gives a different axis.
// In the fifth row roll takes up to (-1, 0, 0) and yaw then takes that to forward; yaw first would
// leave up alone and end at (-1, 0, 0).
TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, v, want;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},    // left-handed: yaw 90 turns forward to the right
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // pitch 90 turns forward down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},    // roll 90 turns right up
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},  // X before Y (Y first would give right)
        {{0, 90, 90}, {0, 1, 0}, {0, 0, 1}},   // Z before Y
        {{90, 0, 90}, {0, 1, 0}, {-1, 0, 0}},  // Z before X
    };
    for (const Case& c : cases) expectVec(Quaternion::Euler(c.euler) * c.v, c.want, kEps, str(c.euler));
    // A quaternion holds the sine and cosine of half the angle, and both are the square root of
    // one half at 45 degrees.
    expectRot(Quaternion::Euler(0, 90, 0), {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    // The product applies its rightmost factor first: roll about Z, then pitch about X, then yaw
    // about Y.
    expectRot(Quaternion::Euler(30, 45, 60), Quaternion::AngleAxis(45, Vector3::up()) *
                                                 Quaternion::AngleAxis(30, Vector3::right()) *
                                                 Quaternion::AngleAxis(60, Vector3::forward()));
}

// Inputs outside the range come back as the equal angle inside it: -100 returns as 260 and 720 as
// 0.
TEST(QuaternionTest, EulerAnglesRoundTripInto0To360) {
    struct Case {
        Vector3 in, want;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{10, -100, 200}, {10, 260, 200}},
        {{89.5f, 20, 10}, {89.5f, 20, 10}},  // close to straight down, not snapped
        {{-89.5f, 300, 5}, {270.5f, 300, 5}},
        {{45, 270, 359}, {45, 270, 359}},
        {{0, 720, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0) << str(c.in);
            EXPECT_LT(e[i], 360) << str(c.in);
            // Compared as a difference of angles, so that 359.99 counts as close to 0.
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.want[i]), 0, 0.02f) << str(c.in) << " gave " << str(e);
        }
    }
    // Straight up or down the split between yaw and roll is free; the rotation must survive.
    for (Vector3 in : {Vector3{90, 30, 40}, Vector3{-90, 10, 70}, Vector3{90, 0, 0}}) {
        Quaternion q = Quaternion::Euler(in);
        EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(q.eulerAngles())), 0.05f) << str(in);
    }
}

TEST(QuaternionTest, LookRotationPointsZAlongTheDirectionWithYUp) {
    struct Case {
        Vector3 forward, wantEuler;
    };
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 0}},    {{1, 0, 0}, {0, 90, 0}},
        {{0, 0, -1}, {0, 180, 0}}, {{-1, 0, 0}, {0, 270, 0}},
        {{0, -1, 1}, {45, 0, 0}},  {{0, 1, 0}, {270, 0, 0}},  // straight up: right stays +X
        {{0, -1, 0}, {90, 0, 0}},  {{0, 0, 0}, {0, 0, 0}},    // no direction: identity
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward);
        expectRot(q, Quaternion::Euler(c.wantEuler), str(c.forward));
        // A zero direction cannot be normalised to point anywhere, so that row checks the identity
        // rotation alone.
        if (c.forward.sqrMagnitude() > 0)
            expectVec(q * Vector3::forward(), c.forward.normalized(), kEps, str(c.forward));
    }
    // An oblique direction keeps right level and up above the horizon.
    Vector3 f = Vector3{2, 1, -3}.normalized();
    Quaternion q = Quaternion::LookRotation(f);
    expectVec(q * Vector3::forward(), f);
    EXPECT_NEAR((q * Vector3::right()).y, 0, kEps);
    EXPECT_GT((q * Vector3::up()).y, 0);
}

// The rotations are 90 degrees apart: a step of 30 covers a third of the way, and a step of 120
// stops at the target instead of overshooting.
TEST(QuaternionTest, RotateTowardsStepsByTheAngle) {
    Quaternion from = Quaternion::identity();
    Quaternion to = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 30)), 30, 0.05f);
    expectRot(Quaternion::RotateTowards(from, to, 120), to);
}

// Sets a screen of 540 by 1170 and a camera ten units back from the origin, looking along +Z. The
// expected pixels and depths in the tests follow from these numbers.
class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::width = 540;
        Screen::height = 1170;
        GameObject* o = scene.createObject("Main Camera");
        o->tag = "MainCamera";
        cam = o->AddComponent<Camera>();
        o->transform().setPosition({0, 0, -10});
    }
    Scene scene;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, MainCameraIsFoundByItsTag) {
    EXPECT_EQ(Camera::main(), cam);
    cam->gameObject().tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr);
    cam->gameObject().tag = "MainCamera";
    // The tag is right again here, so the empty result comes from the switched-off component.
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftInPixels) {
    // The origin is straight ahead, so it lands at half of 540 and half of 1170; z is the distance
    // in front of the camera, not a pixel value.
    expectVec(cam->WorldToScreenPoint({0, 0, 0}), {270, 585, 10});
    // The top edge of the view at distance 10 is 10 * tan(30 degrees) up.
    float top = 10 * std::tan(30 * Mathf::Deg2Rad);
    expectVec(cam->WorldToScreenPoint({0, top, 0}), {270, 1170, 10}, 1e-2f);
    // The half width is the half height times the aspect ratio: about 5.77 * 540 / 1170, or 2.66
    // units.
    float right = top * 540.0f / 1170.0f;
    expectVec(cam->WorldToScreenPoint({-right, -top, 0}), {0, 0, 10}, 1e-2f);
    // Behind the camera the depth is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
}

TEST_F(CameraTest, ScreenPointsAndRaysRoundTrip) {
    const Vector3 placements[][2] = {
        {{0, 0, -10}, {0, 0, 0}},
        {{3, 12, -25}, {20, -30, 5}},
        {{-4, 2, 8}, {-10, 200, 0}},
    };
    const Vector3 points[] = {{0, 0, 0}, {2, 5, 1}, {-3, 1.5f, 4}, {1, -2, -3}};
    for (auto& p : placements) {
        cam->transform().SetPositionAndRotation(p[0], Quaternion::Euler(p[1]));
        for (Vector3 w : points) {
            Vector3 s = cam->WorldToScreenPoint(w);
            // The rays begin on the near plane, so a point on it or nearer is left out of the
            // round trip.
            if (s.z <= cam->nearClipPlane) continue;
            std::string what = str(p[0]) + str(p[1]) + " point " + str(w);
            expectVec(cam->ScreenToWorldPoint(s), w, 1e-3f, what);
            Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1, kEps) << what;
            // The ray starts on the near plane and passes through the point.
            EXPECT_NEAR(Vector3::Dot(ray.origin - p[0], cam->transform().forward()), cam->nearClipPlane,
                        1e-3f)
                << what;
            // The length of the point's offset along the ray, which is valid because the direction
            // has unit length. If the ray missed the point, this would give the nearest spot on
            // the ray and the comparison would fail.
            float along = Vector3::Dot(w - ray.origin, ray.direction);
            expectVec(ray.GetPoint(along), w, 1e-3f, what);
        }
    }
}
