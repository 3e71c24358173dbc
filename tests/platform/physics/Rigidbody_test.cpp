/*
 * Steps rigid bodies through Scene::tick and compares their motion with values worked out by hand.
 * Frame time, scaled by Time::timeScale, is spent in fixed steps of 0.02 s; a step first changes
 * the velocity from forces, gravity and drag, then moves the body by the new velocity. The body
 * helper makes a plain body for the small cases, while fallenBranch plays a longer fall at a
 * chosen frame rate and returns its end state. Forces are given before the tick that should use
 * them.
 */
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"

using namespace engine;

namespace {

void expectVec(Vector3 got, Vector3 want, float eps, const std::string& what = "") {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Gravity and angular drag are off unless a test asks for them, so the expected numbers hold only
// the effect under test. Linear drag keeps its default, which the tests rely on being zero.
Rigidbody* body(Scene& s, Vector3 pos = {}, bool gravity = false) {
    GameObject* o = s.createObject("body");
    o->transform().setPosition(pos);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = gravity;
    rb->angularDrag = 0;
    return rb;
}

// Holds copies, because the scene and its body are gone when fallenBranch returns.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity, angularVelocity;
};

// A branch pushed off its tree at t = 0.1 s the way a crash does it, followed to t = 2 s.
Pose fallenBranch(int framesPerSecond) {
    Scene s;
    GameObject* camera = s.createObject("camera");
    camera->transform().setPosition({0, 10, -40});
    GameObject* branch = s.createObject("branch");
    branch->transform().SetPositionAndRotation({-4, 12, 0}, Quaternion::Euler(0, 0, 15));
    auto* col = branch->AddComponent<MeshCollider>();
    col->center = {3, 0, 0};
    col->size = {6, 0.6f, 0.6f};
    auto* rb = branch->AddComponent<Rigidbody>();
    // Kinematic and without gravity, the branch hangs still until the push.
    rb->isKinematic = true;
    rb->useGravity = false;
    rb->mass = 400;
    rb->drag = 0.5f;
    rb->angularDrag = 0.5f;

    const float dt = 1.0f / float(framesPerSecond);
    // Whole frames: 20, 30, 50 and 60 frames a second push at frame 2, 3, 5 and 6, each exactly
    // 0.1 s in. A rate that is not a multiple of 10 would round the moment and spoil the
    // comparison; 25 would push at 0.08 s.
    const int pushAt = framesPerSecond / 10, end = framesPerSecond * 2;
    for (int f = 0; f < end; ++f) {
        if (f == pushAt) {
            // Must come before the forces, because a kinematic body drops those it is given.
            rb->isKinematic = false;
            rb->useGravity = true;
            // Points from the camera to the branch, so the force drives it away along +z.
            Vector3 d = (branch->transform().position() - camera->transform().position()).normalized();
            rb->AddTorque(d * -4000);
            rb->AddForce(d * 14000);
        }
        s.tick(dt);
    }
    return {branch->transform().position(), branch->transform().rotation(), rb->velocity,
            rb->angularVelocity};
}

}  // namespace

TEST(Rigidbody, GravityFallsTheDistanceOfTheFixedSteps) {
    Scene s;
    Rigidbody* rb = body(s, {0, 100, 0}, true);
    for (int i = 0; i < 60; ++i) s.tick(1.0f / 60);
    // 50 steps of 0.02 s, velocity first then position: g dt^2 n (n + 1) / 2.
    const float g = 9.81f, dt = 0.02f;
    const int n = 50;
    // The steps give 9.81 x 0.0004 x 1275 = 5.003, a little more than the exact fall because each
    // step moves with the velocity it has just gained.
    EXPECT_NEAR(rb->transform().position().y, 100 - g * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(rb->velocity.y, -g * dt * n, 1e-3f);
    // Within a step's worth of the exact fall of 4.905.
    EXPECT_NEAR(100 - rb->transform().position().y, 0.5f * g, 0.1f);
}

TEST(Rigidbody, FallenBranchMovesTheSameAtAnyFrameRate) {
    Pose ref = fallenBranch(60);
    // It went away from the camera and down, and spun.
    EXPECT_GT(ref.position.z, 0.5f);
    EXPECT_LT(ref.position.y, 12);
    EXPECT_GT(Quaternion::Angle(ref.rotation, Quaternion::Euler(0, 0, 15)), 5);
    // These frames do not line up with the step in the same way: a frame at 60 a second can pass
    // without a step, while one at 20 needs two or three. Time left over has to carry on to the
    // next frame.
    for (int fps : {20, 30, 50}) {
        Pose p = fallenBranch(fps);
        std::string what = std::to_string(fps) + " fps";
        expectVec(p.position, ref.position, 1e-3f, what);
        expectVec(p.velocity, ref.velocity, 1e-3f, what);
        expectVec(p.angularVelocity, ref.angularVelocity, 1e-4f, what);
        EXPECT_LT(Quaternion::Angle(p.rotation, ref.rotation), 0.01f) << what;
    }
}

TEST(Rigidbody, ForceModesChangeVelocityOverOneStep) {
    struct Case {
        ForceMode mode;
        Vector3 want;  // velocity after one step of 0.02 s for 10 along x on mass 2
    };
    // Force gives 10 x 0.02 / 2 = 0.1 and Acceleration leaves out the mass. Impulse leaves out the
    // time, 10 / 2 = 5, and VelocityChange leaves out both.
    const Case cases[] = {
        {ForceMode::Force, {0.1f, 0, 0}},
        {ForceMode::Acceleration, {0.2f, 0, 0}},
        {ForceMode::Impulse, {5, 0, 0}},
        {ForceMode::VelocityChange, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene s;
        Rigidbody* rb = body(s);
        rb->mass = 2;
        rb->AddForce({10, 0, 0}, c.mode);
        s.tick(0.02f);
        expectVec(rb->velocity, c.want, 1e-5f, std::to_string(int(c.mode)));
        // The body moves by the new velocity in the very step that changed it: 0.1 x 0.02 = 0.002
        // for Force.
        expectVec(rb->transform().position(), c.want * 0.02f, 1e-6f, std::to_string(int(c.mode)));
        // A force lasts one step only.
        s.tick(0.02f);
        expectVec(rb->velocity, c.want, 1e-5f, std::to_string(int(c.mode)));
    }
}

TEST(Rigidbody, KinematicBodiesStayPut) {
    Scene s;
    Rigidbody* rb = body(s, {1, 2, 3}, true);
    rb->isKinematic = true;
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    rb->AddTorque({0, 0, 100}, ForceMode::VelocityChange);
    for (int i = 0; i < 30; ++i) s.tick(1.0f / 30);
    // A tolerance of 0 asks for the exact starting position, with gravity on and both pushes
    // given.
    expectVec(rb->transform().position(), {1, 2, 3}, 0);
    // Forces given while kinematic do not wait for the switch to dynamic.
    rb->isKinematic = false;
    // With gravity off, a stored impulse would be the only thing able to give the body speed.
    rb->useGravity = false;
    s.tick(0.02f);
    expectVec(rb->velocity, {}, 0);
}

TEST(Rigidbody, TorqueTurnsAboutTheCentreOfMassUpToTheSpinLimit) {
    Scene s;
    Rigidbody* rb = body(s, {5, 0, 0});
    // Added after the body, and the mass is set later still, so the inertia and centre of mass
    // must follow the present collider and mass. The centre lies 2 to the side of the pivot, at
    // world x = 7.
    auto* col = rb->gameObject().AddComponent<BoxCollider>();
    col->center = {2, 0, 0};
    col->size = {4, 1, 1};
    rb->mass = 3;
    // About z the box resists with m (4^2 + 1^2) / 12.
    const float iz = 3 * 17.0f / 12;
    expectVec(rb->inertiaTensor(), {3 * 2.0f / 12, iz, iz}, 1e-5f);
    Vector3 com = rb->worldCenterOfMass();
    expectVec(com, {7, 0, 0}, 1e-6f);

    rb->AddTorque({0, 0, 1});
    s.tick(0.02f);
    // Torque 1 for 0.02 s on an inertia of 4.25 gives about 0.0047 radians a second.
    EXPECT_NEAR(rb->angularVelocity.z, 0.02f / iz, 1e-6f);
    for (int i = 0; i < 50; ++i) s.tick(0.02f);
    // The pivot is 2 away from the centre of mass, so the step has to move the transform along an
    // arc to keep that centre still.
    expectVec(rb->worldCenterOfMass(), com, 1e-4f);  // spins in place
    EXPECT_GT(Quaternion::Angle(rb->transform().rotation(), Quaternion::identity()), 0.2f);

    // Without the limit this would add about 4700 radians a second.
    rb->AddTorque({0, 0, 1e6f});
    s.tick(0.02f);
    EXPECT_NEAR(rb->angularVelocity.magnitude(), rb->maxAngularVelocity, 1e-4f);
}

TEST(Rigidbody, DragAndTimeScale) {
    Scene s;
    Rigidbody* slowed = body(s);
    slowed->drag = 1;
    slowed->velocity = {10, 0, 0};
    Rigidbody* free = body(s);
    free->velocity = {10, 0, 0};
    Time::timeScale = 0.5f;
    for (int i = 0; i < 60; ++i) s.tick(1.0f / 30);  // 2 s of frames, 1 s of game time
    // The time scale is global, so it is put back before the checks; otherwise later tests in the
    // same process would run at half speed.
    Time::timeScale = 1;
    EXPECT_NEAR(free->transform().position().x, 10, 1e-3f);
    // A step divides the velocity by 1 + drag x 0.02 = 1.02, so 50 steps bring 10 down to about
    // 3.72.
    EXPECT_NEAR(slowed->velocity.x, 10 * std::pow(1 / 1.02f, 50.0f), 1e-3f);
    EXPECT_LT(slowed->transform().position().x, 10);
}

// The step moves the bodies that are on: switched off, destroyed or in another scene, a body stays put.
TEST(Rigidbody, OnlyBodiesSwitchedOnInTheSceneMove) {
    struct Case {
        const char* what;
        void (*change)(Scene& s, Rigidbody& rb);
        bool moves;
    };
    const Case cases[] = {
        {"left on", [](Scene&, Rigidbody&) {}, true},
        {"object switched off", [](Scene&, Rigidbody& rb) { rb.gameObject().SetActive(false); }, false},
        {"parent switched off",
         [](Scene& s, Rigidbody& rb) {
             GameObject* p = s.createObject("parent");
             rb.transform().SetParent(&p->transform());
             p->SetActive(false);
         },
         false},
        {"switched off and on again",
         [](Scene&, Rigidbody& rb) {
             rb.gameObject().SetActive(false);
             rb.gameObject().SetActive(true);
         },
         true},
        {"component destroyed", [](Scene& s, Rigidbody& rb) { s.Destroy(&rb); }, false},
    };
    for (const Case& c : cases) {
        Scene s;
        Rigidbody* rb = body(s);
        // Position is read through the object, because one row destroys the body component and rb
        // must not be used after that. The Ref also tells whether the object itself survived.
        Ref<GameObject> o(&rb->gameObject());
        rb->velocity = {1, 0, 0};
        c.change(s, *rb);
        Scene other;  // a second scene's step leaves the first one's bodies alone
        other.tick(0.5f);
        s.tick(0.5f);
        ASSERT_TRUE(o) << c.what;
        // A moving body covers about 0.5 in the half second, so 0.1 tells the two outcomes apart
        // clearly.
        EXPECT_EQ(o->transform().position().x > 0.1f, c.moves) << c.what;
    }
}
