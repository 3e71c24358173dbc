#include "platform/physics/Physics.h"

#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    if (!Scene::hasCurrent()) return false;
    bool found = false;
    float nearest = maxDistance;
    Scene::current().visit([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return false;
        for (Collider* c : o.GetComponents<Collider>()) {
            RaycastHit h;
            if (c->Raycast(ray, h, nearest) && (!found || h.distance < nearest)) {
                hit = h;
                nearest = h.distance;
                found = true;
            }
        }
        return true;
    });
    return found;
}

void Physics::Simulate(Scene& scene, float step) {
    std::vector<Ref<Rigidbody>> bodies;
    scene.visit([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return false;
        for (Rigidbody* b : o.GetComponents<Rigidbody>()) bodies.emplace_back(b);
        return true;
    });
    for (auto& b : bodies)
        if (b) b->step(step);
}

std::function<void()> Physics::stepper(Scene& scene) {
    auto banked = std::make_shared<double>(0.0);
    Scene* s = &scene;
    return [s, banked] {
        float step = Time::fixedDeltaTime;
        if (!(step > 0)) return;
        *banked += double(std::min(Time::deltaTime, Physics::maximumDeltaTime));
        // The small allowance keeps frame times that add up to a whole step in float from
        // falling a hair short of it.
        while (*banked >= double(step) - 1e-6) {
            *banked -= double(step);
            Physics::Simulate(*s, step);
        }
    };
}

}  // namespace engine
