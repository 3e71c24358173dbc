#pragma once
// A rigid body. A dynamic body moves under gravity, its forces and torques, drag and its velocities,
// integrated at the fixed physics step; a kinematic body is left where the game puts it. The body
// turns about its centre of mass, the centre of its object's first collider.
#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody)
  public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    Vector3 velocity;         // of the centre of mass, world units per second
    Vector3 angularVelocity;  // world axis, radians per second
    float maxAngularVelocity = 7;

    void fields(FieldVisitor& v) override {
        v.field("mass", mass);
        v.field("drag", drag);
        v.field("angularDrag", angularDrag);
        v.field("useGravity", useGravity);
        v.field("isKinematic", isKinematic);
        v.field("velocity", velocity);
        v.field("angularVelocity", angularVelocity);
        v.field("maxAngularVelocity", maxAngularVelocity);
    }

    ~Rigidbody() override;
    // The physics step moves the bodies that are switched on.
    void OnEnable() override;
    void OnDisable() override;

    // Forces and torques act during the next physics step; a kinematic body ignores them.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

    Vector3 centerOfMass() const;  // local
    Vector3 worldCenterOfMass() const;
    Vector3 inertiaTensor() const;  // about the centre of mass, along the object's local axes

    // One physics step of dt seconds; the physics system calls it.
    void step(float dt);

  private:
    float effectiveMass() const;
    // World angular acceleration for a world torque.
    Vector3 angularFromTorque(Vector3 torque) const;
    Vector3 pendingForce_, pendingAcceleration_, pendingImpulse_, pendingVelocityChange_;
    Vector3 pendingTorque_, pendingAngularAcceleration_, pendingAngularImpulse_,
        pendingAngularVelocityChange_;
    void clearPending();
};

}  // namespace engine
