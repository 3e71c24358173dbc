/*
 * Answers ray and bounds queries against box and sphere shapes and gives their inertia for a unit
 * of mass. Collider::Raycast and Collider::bounds first check that the collider is live, and
 * Raycast makes the direction a unit vector; the shape's own raycastShape or shapeBounds then does
 * the geometry. Shape code relies on that unit direction, as it treats the ray parameter as a
 * world distance. A ray that starts inside a shape does not hit it.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace engine {

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}
GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

// False for a collider that is destroyed, disabled, inactive or part of a template, and also for
// one whose destruction is still pending, on itself or on any object above it.
bool Collider::isLive() const {
    if (!alive() || !enabled() || !gameObject().activeInHierarchy() || gameObject().isTemplate())
        return false;
    // GetComponent skips components waiting to be destroyed.
    bool pending = true;
    for (Collider* c : gameObject().GetComponents<Collider>())
        if (c == this) pending = false;
    if (pending) return false;
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        if (o->destroyPending()) return false;
    return true;
}

// A collider that is not live yields default Bounds, not its last ones.
Bounds Collider::bounds() const {
    return isLive() ? shapeBounds() : Bounds{};
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    Vector3 dir = ray.direction.normalized();
    // Written as a negation so that a NaN distance is refused too. On any miss hit is left
    // unchanged.
    if (!isLive() || dir == Vector3::zero() || !(maxDistance >= 0)) return false;
    Ray unit{ray.origin, dir};
    float distance = 0;
    Vector3 normal;
    if (!raycastShape(unit, maxDistance, distance, normal)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = distance;
    hit.point = unit.GetPoint(distance);
    hit.normal = normal;
    return true;
}

namespace {

// A scale of zero on any axis flattens the box, and its matrix then has no inverse to bring the
// ray into local space.
bool degenerate(const Transform& t) {
    Vector3 s = t.lossyScale();
    return std::fabs(s.x * s.y * s.z) < 1e-12f;
}

Vector3 absSize(Vector3 s) {
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// World bounds of a box given in local space: the centre maps through the object's matrix, each
// world half size is the sum of the box's half sizes along the turned and scaled axes.
Bounds boxBounds(const Transform& t, Vector3 center, Vector3 size) {
    Matrix4x4 m = t.localToWorldMatrix();
    // Negative sizes count as positive. A box of size (2, 1, 1) turned 90 degrees about z gets the
    // extents (0.5, 1, 0.5).
    Vector3 h = absSize(size) * 0.5f;
    Bounds b;
    b.center = m.MultiplyPoint3x4(center);
    for (int row = 0; row < 3; ++row)
        b.extents[row] =
            std::fabs(m.m[0][row]) * h.x + std::fabs(m.m[1][row]) * h.y + std::fabs(m.m[2][row]) * h.z;
    return b;
}

// Slab test in the box's local space. The local direction is not renormalised, so the ray parameter
// stays the world distance.
bool raycastBox(const Transform& t, Vector3 center, Vector3 size, const Ray& ray, float maxDistance,
                float& distance, Vector3& normal) {
    if (degenerate(t)) return false;
    Matrix4x4 toLocal = t.worldToLocalMatrix();
    Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
    Vector3 d = toLocal.MultiplyVector(ray.direction);
    Vector3 h = absSize(size) * 0.5f;
    // The ray is inside the box between the last entry into a slab and the first exit from one;
    // once entry passes exit, it misses.
    float tEnter = -INFINITY, tExit = INFINITY;
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        float lo = center[i] - h[i], hi = center[i] + h[i];
        // Parallel to this pair of faces: dividing would be meaningless, so the ray either lies
        // between them or misses.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        // From x = -5 towards +x, a box from -1 to 1 gives t0 = 4 and t1 = 6, entered through the
        // low face with normal -1.
        float t0 = (lo - o[i]) / d[i], t1 = (hi - o[i]) / d[i];
        float sign = -1;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = sign;
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    // A negative entry means that the ray starts inside the box or that the box lies behind it.
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;
    Vector3 n;
    n[enterAxis] = enterSign;
    // Normals map by the inverse transpose, which keeps them square to scaled faces.
    normal = toLocal.transpose().MultiplyVector(n).normalized();
    distance = tEnter;
    return true;
}

// The solid cuboid formula, (y² + z²) / 12 about x and likewise for the others; a unit cube gives
// 1/6 on each axis.
Vector3 boxUnitInertia(const Transform& t, Vector3 size) {
    Vector3 s = Vector3::Scale(absSize(size), absSize(t.lossyScale()));
    float k = 1.0f / 12.0f;
    return {k * (s.y * s.y + s.z * s.z), k * (s.x * s.x + s.z * s.z), k * (s.x * s.x + s.y * s.y)};
}

}  // namespace

// ---- box (also the mesh collider's box) ----

Bounds BoxShapeCollider::shapeBounds() const {
    return boxBounds(transform(), center, size);
}
bool BoxShapeCollider::raycastShape(const Ray& ray, float maxDistance, float& distance,
                                    Vector3& normal) const {
    return raycastBox(transform(), center, size, ray, maxDistance, distance, normal);
}
Vector3 BoxShapeCollider::unitInertia() const {
    return boxUnitInertia(transform(), size);
}

// ---- sphere ----

float SphereCollider::worldRadius() const {
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 3, 2) gives 1.5.
    Vector3 s = absSize(transform().lossyScale());
    return std::fabs(radius) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::shapeBounds() const {
    float r = worldRadius();
    // Bounds takes the full size, hence the doubled radius.
    return Bounds(transform().TransformPoint(center), Vector3{r, r, r} * 2.0f);
}

bool SphereCollider::raycastShape(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
    float r = worldRadius();
    if (r <= 0) return false;
    Vector3 c = transform().TransformPoint(center);
    Vector3 oc = ray.origin - c;
    // With a unit direction, the hit solves t² + 2bt + cc = 0. From 5 units away straight at a
    // sphere of radius 1, cc is 24, b is -5, disc is 1 and t is 4.
    float cc = oc.sqrMagnitude() - r * r;
    if (cc <= 0) return false;  // starts inside
    float b = Vector3::Dot(oc, ray.direction);
    float disc = b * b - cc;
    // A positive b means the ray points away from the centre; a negative disc means it passes
    // beside the sphere.
    if (b > 0 || disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = std::max(t, 0.0f);
    normal = (ray.GetPoint(distance) - c).normalized();
    return true;
}

Vector3 SphereCollider::unitInertia() const {
    float r = worldRadius();
    // A solid sphere has 2/5 r² about every axis.
    float i = 0.4f * r * r;
    return {i, i, i};
}

}  // namespace engine
