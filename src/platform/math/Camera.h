#pragma once
// A perspective camera. The main camera is the active one tagged "MainCamera". Screen points are in
// pixels with the origin at the bottom left; z of a projected point is its distance along the view.
#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"

namespace engine {

class Camera : public Component {
    ENGINE_COMPONENT(Camera)
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.5f, 0.75f, 1.0f, 1};
    int depth = 0;

    void fields(FieldVisitor& v) override {
        v.field("fieldOfView", fieldOfView);
        v.field("nearClipPlane", nearClipPlane);
        v.field("farClipPlane", farClipPlane);
        v.field("backgroundColor", backgroundColor);
        v.field("depth", depth);
    }

    static Camera* main();

    float aspect() const;
    // Camera space: left-handed, looking along +Z.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z: distance from the camera
    Ray ScreenPointToRay(Vector3 screen) const;
};

}  // namespace engine
