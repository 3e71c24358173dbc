/*
 * Turns queued pushes into motion, one fixed step at a time. AddForce and AddTorque only add to
 * pending sums, one per mode; step folds those sums into the two velocities, empties them, applies
 * drag and the spin limit, then moves the transform. Physics reaches a body through a list of raw
 * pointers, which the enable, disable and destructor code here keeps up to date. Centre of mass
 * and inertia are worked out from the collider on every call, so a changed shape counts at once.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace engine {

namespace {
// The first enabled collider gives the shape, triggers included; null when there is none, and
// callers then fall back to the object's origin and a unit inertia of one.
Collider* shapeOf(const GameObject& o) {
    for (Collider* c : o.GetComponents<Collider>())
        if (c->enabled()) return c;
    return nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
    // The list holds raw pointers, so a body must leave it before its memory goes; removing one
    // that is already out does nothing.
    Physics::removeBody(*this);
}

void Rigidbody::OnEnable() {
    Physics::addBody(*this);
}

void Rigidbody::OnDisable() {
    Physics::removeBody(*this);
}

float Rigidbody::effectiveMass() const {
    // The floor keeps the divisions by mass finite when mass is zero or negative.
    return std::max(mass, 1e-7f);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingVelocityChange_ += force;
            break;
    }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingAngularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            pendingAngularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            pendingAngularVelocityChange_ += torque;
            break;
    }
}

Vector3 Rigidbody::centerOfMass() const {
    Collider* c = shapeOf(gameObject());
    return c ? c->localCenter() : Vector3::zero();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    return transform().TransformPoint(centerOfMass());
}

Vector3 Rigidbody::inertiaTensor() const {
    Collider* c = shapeOf(gameObject());
    Vector3 unit = c ? c->unitInertia() : Vector3::one();
    Vector3 i = unit * effectiveMass();
    // A flat or point-like shape still needs some resistance to turning.
    return {std::max(i.x, 1e-6f), std::max(i.y, 1e-6f), std::max(i.z, 1e-6f)};
}

Vector3 Rigidbody::angularFromTorque(Vector3 torque) const {
    Quaternion r = transform().rotation();
    // Inertia is known per local axis, so the torque is turned into local space, divided axis by
    // axis and turned back.
    Vector3 local = Quaternion::Inverse(r) * torque;
    Vector3 i = inertiaTensor();
    return r * Vector3{local.x / i.x, local.y / i.y, local.z / i.z};
}

void Rigidbody::clearPending() {
    pendingForce_ = pendingAcceleration_ = pendingImpulse_ = pendingVelocityChange_ = Vector3::zero();
    pendingTorque_ = pendingAngularAcceleration_ = pendingAngularImpulse_ = pendingAngularVelocityChange_ =
        Vector3::zero();
}

void Rigidbody::step(float dt) {
    if (isKinematic) {
        // Drops what was queued before the body became kinematic, so it cannot fire later.
        clearPending();
        return;
    }
    float m = effectiveMass();
    Vector3 accel =
        pendingForce_ / m + pendingAcceleration_ + (useGravity ? Physics::gravity : Vector3::zero());
    // Only forces and accelerations scale with dt: at mass 2 and dt 0.02, a force of 10 adds 0.1,
    // an impulse of 10 adds 5.
    velocity += accel * dt + pendingImpulse_ / m + pendingVelocityChange_;
    angularVelocity += (angularFromTorque(pendingTorque_) + pendingAngularAcceleration_) * dt +
                       angularFromTorque(pendingAngularImpulse_) + pendingAngularVelocityChange_;
    clearPending();

    // Dividing, rather than subtracting, means large drag slows the body but never reverses it.
    velocity *= 1.0f / (1.0f + drag * dt);
    angularVelocity *= 1.0f / (1.0f + angularDrag * dt);
    float spin = angularVelocity.magnitude();
    if (spin > maxAngularVelocity && spin > 0) {
        angularVelocity *= maxAngularVelocity / spin;
        spin = maxAngularVelocity;
    }

    // A body at rest keeps its placement exactly (no drift from writing it back every step).
    if (velocity == Vector3::zero() && spin == 0) return;
    // Move the centre of mass and turn about it, then place the object around it.
    Transform& t = transform();
    Vector3 comLocal = centerOfMass();
    Vector3 com = t.TransformPoint(comLocal) + velocity * dt;
    Quaternion rot = t.rotation();
    if (spin * dt > 0)
        rot = (Quaternion::AngleAxis(spin * dt * Mathf::Rad2Deg, angularVelocity) * rot).normalized();
    t.setRotation(rot);
    // Uses the new rotation, so the centre of mass lands on com while the origin swings around it.
    t.setPosition(com - rot * Vector3::Scale(comLocal, t.lossyScale()));
}

}  // namespace engine
