#pragma once
// Scene queries and the fixed-step simulation. Every scene runs the simulation before its per-frame
// steps: scaled frame time is banked and spent in steps of Time::fixedDeltaTime, so bodies move the
// same way at any frame rate.
#include <functional>
#include <limits>

#include "platform/physics/Collider.h"

namespace engine {

class Scene;
class Rigidbody;

struct Physics {
    static inline Vector3 gravity{0, -9.81f, 0};
    // Steps that one frame may run at most (a third of a second); a longer stall is not caught up.
    static inline float maximumDeltaTime = 1.0f / 3.0f;

    // The nearest live collider along the ray within maxDistance, triggers included; on equal
    // distances the first in scene order.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity());
    // One step of every body of the scene that is switched on.
    static void Simulate(Scene& scene, float step);
    // The bodies the step moves, kept by their enable and disable steps.
    static void addBody(Rigidbody& body);
    static void removeBody(Rigidbody& body);
    // The scene's fixed-step pass, run before its per-frame steps.
    static std::function<void()> stepper(Scene& scene);
};

}  // namespace engine
