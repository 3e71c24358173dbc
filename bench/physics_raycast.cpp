// Cost of the physics a board frame needs: one tap's ray cast and one fixed step, on a scene the size
// of the largest board (2 trees of 6 branches, 27 birds) plus 300 objects without colliders.
#include <benchmark/benchmark.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

// Builds a fixed board of 39 colliders, 12 on branches and 27 on birds, and times two physics
// calls against it. Each benchmark constructs its own Board before the loop and keeps it alive
// throughout. The scene is never ticked here, so the figures hold physics work alone.
struct Board {
    Scene scene;
    Board() {
        for (int tree = 0; tree < 2; ++tree) {
            GameObject* t = scene.createObject("tree" + std::to_string(tree));
            t->transform().setPosition({tree ? 6.0f : -6.0f, 0, 0});
            for (int b = 0; b < 6; ++b) {
                GameObject* br = scene.createObject("branch", t);
                br->tag = "branch";
                br->transform().setLocalPosition({0, 3.0f * float(b), 0});
                // Both angles make the branches reach inwards and droop by 10 degrees: -10 points
                // right from the tree at x = -6, and 190 points left from the one at x = 6.
                br->transform().setLocalRotation(Quaternion::Euler(0, 0, tree ? 190.0f : -10.0f));
                auto* mc = br->AddComponent<MeshCollider>();
                // With a length of 6, a centre at 3 puts the collider between 0 and 6 along the
                // branch, starting at its origin.
                mc->center = {3, 0, 0};
                mc->size = {6, 0.6f, 0.6f};
                auto* rb = br->AddComponent<Rigidbody>();
                // Kinematic and without gravity, the branches are not pulled down by the repeated
                // steps, so later iterations meet the same board.
                rb->isKinematic = true;
                rb->useGravity = false;
            }
        }
        for (int i = 0; i < 27; ++i) {
            GameObject* bird = scene.createObject("bird");
            bird->tag = "bird";
            // Three rows of nine, with x from -4 to 4 and y at 1, 7 and 13. Bird 13 lands at (0,
            // 7, 0).
            bird->transform().setPosition({float(i % 9) - 4.0f, 1.0f + float(i / 9) * 6.0f, 0});
            bird->AddComponent<BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
        }
        GameObject* ui = scene.createObject("ui");
        for (int i = 0; i < 300; ++i) scene.createObject("label", ui);
    }
};

void BM_RaycastBoard(benchmark::State& state) {
    Board board;
    // Aimed along z at bird 13, whose box covers x from -0.4 to 0.4 and y from 6.6 to 7.4, so the
    // ray cast has a hit to report.
    Ray ray{{0.3f, 7.2f, -30}, {0, 0, 1}};
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
    }
}
BENCHMARK(BM_RaycastBoard);

void BM_FixedStepBoard(benchmark::State& state) {
    Board board;
    for (auto _ : state) Physics::Simulate(board.scene, 0.02f);
}
BENCHMARK(BM_FixedStepBoard);

}  // namespace
