/*
 * Finds the main camera and converts between world space and screen pixels. Projection moves a
 * point into camera space, divides by depth and the half-angle tangent to reach -1 to 1, then
 * scales to the screen size. ScreenToWorldPoint runs the same steps backwards, and
 * ScreenPointToRay builds on it.
 */
#include "platform/math/Camera.h"

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

namespace engine {

Camera* Camera::main() {
    if (!Scene::hasCurrent()) return nullptr;
    for (GameObject* o : Scene::current().FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

float Camera::aspect() const {
    return Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Rigid inverse of the camera's placement (scale ignored, as cameras are not scaled).
    Quaternion inv = Quaternion::Inverse(transform().rotation());
    Vector3 p = transform().position();
    Matrix4x4 r = Matrix4x4::TRS({}, inv, Vector3::one());
    // The inverse maps x to inv * (x - p), so the translation is the negated position after
    // rotation.
    Vector3 t = inv * (-p);
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Avoids dividing by zero for a point level with the camera. The returned z is still the true
    // one; when it is negative the point is behind the camera and its x and y are mirrored.
    float z = v.z == 0 ? 1e-6f : v.z;
    float ndcX = v.x / (z * t * aspect());
    float ndcY = v.y / (z * t);
    return {(ndcX + 1) * 0.5f * float(Screen::width), (ndcY + 1) * 0.5f * float(Screen::height), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // On a 540-pixel-wide screen, x = 270 gives 0, the centre, and x = 540 gives 1.
    float ndcX = s.x / float(Screen::width) * 2 - 1;
    float ndcY = s.y / float(Screen::height) * 2 - 1;
    Vector3 local{ndcX * t * aspect() * s.z, ndcY * t * s.z, s.z};
    return transform().position() + transform().rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    Vector3 nearPoint = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
    Vector3 origin = transform().position();
    // The ray starts on the near plane and points away from the camera's position.
    return Ray{nearPoint, (nearPoint - origin).normalized()};
}

}  // namespace engine
