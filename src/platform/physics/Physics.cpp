#include "platform/physics/Physics.h"

#include <algorithm>
#include <memory>
#include <vector>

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

namespace {
// Bodies switched on, in the order they came on; the step runs each on its own, so order is free.
std::vector<Rigidbody*>& simulated() {
    static std::vector<Rigidbody*> bodies;
    return bodies;
}

bool destroying(const GameObject& o) {
    for (const GameObject* a = &o; a; a = a->parent())
        if (a->destroyPending()) return true;
    return false;
}
}  // namespace

void Physics::addBody(Rigidbody& body) {
    auto& list = simulated();
    if (std::find(list.begin(), list.end(), &body) == list.end()) list.push_back(&body);
}

void Physics::removeBody(Rigidbody& body) {
    std::erase(simulated(), &body);
}

void Physics::Simulate(Scene& scene, float step) {
    // Held by reference, since a body's step may switch others off.
    std::vector<Ref<Rigidbody>> bodies;
    for (Rigidbody* b : simulated())
        if (b->gameObject().scene() == &scene && !b->destroyPending() && !destroying(b->gameObject()))
            bodies.emplace_back(b);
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
