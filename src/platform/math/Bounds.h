#pragma once
// An axis-aligned box by centre and half sizes, the shape of a collider's world bounds.
#include "platform/math/Vector.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size

    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool operator==(const Bounds&) const = default;
};

}  // namespace engine
