#pragma once
// Colliders: the shapes that ray casts hit and that give a rigid body its centre of mass and inertia.
// A collider counts only while it is enabled on an active object and not waiting to be destroyed.
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"
#include "platform/math/Ray.h"

namespace engine {

class Collider;
class Transform;
class GameObject;

struct RaycastHit {
    Ref<Collider> collider;
    Vector3 point;
    Vector3 normal;
    float distance = 0;

    Transform* transform() const;
    GameObject* gameObject() const;
};

class Collider : public Component {
  public:
    bool isTrigger = false;

    // Taking part in ray casts right now: enabled, on an active object, neither pending destruction.
    bool isLive() const;
    // World axis-aligned bounds; empty (all zero) while the collider is not live.
    Bounds bounds() const;
    // Where the ray enters this collider within maxDistance. A ray that starts inside does not hit.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Centre of the shape in the object's local space, and its inertia per unit mass about that centre
    // along the object's local axes, world scale applied.
    virtual Vector3 localCenter() const = 0;
    virtual Vector3 unitInertia() const = 0;

  protected:
    void colliderFields(FieldVisitor& v) { v.field("isTrigger", isTrigger); }
    virtual Bounds shapeBounds() const = 0;
    // Entry distance along a unit ray and the surface normal there.
    virtual bool raycastShape(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const = 0;
};

// A box in the object's local space, turned and scaled with the object: the shape shared by the box
// collider and the branch's mesh collider.
class BoxShapeCollider : public Collider {
  public:
    Vector3 center;
    Vector3 size{1, 1, 1};

    void fields(FieldVisitor& v) override {
        colliderFields(v);
        v.field("center", center);
        v.field("size", size);
    }

    Vector3 localCenter() const override { return center; }
    Vector3 unitInertia() const override;

  protected:
    Bounds shapeBounds() const override;
    bool raycastShape(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
};

class BoxCollider : public BoxShapeCollider {
    ENGINE_COMPONENT(BoxCollider)
};

// A sphere whose radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)
  public:
    Vector3 center;
    float radius = 0.5f;

    void fields(FieldVisitor& v) override {
        colliderFields(v);
        v.field("center", center);
        v.field("radius", radius);
    }

    Vector3 localCenter() const override { return center; }
    Vector3 unitInertia() const override;
    float worldRadius() const;

  protected:
    Bounds shapeBounds() const override;
    bool raycastShape(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
};

// The collider of a branch. Its shape is the box that encloses the branch's mesh, authored as
// `center` and `size` in the branch's local space from the same dimensions the mesh is built from;
// taps and the fall need nothing finer.
class MeshCollider : public BoxShapeCollider {
    ENGINE_COMPONENT(MeshCollider)
};

}  // namespace engine
