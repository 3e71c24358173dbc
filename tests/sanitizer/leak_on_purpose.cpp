// Leaks on purpose after rendering a frame offscreen: the sanitizer preset must still report a leak
// of our own code while the graphics driver's allocations are left out of the report.
#include <cstdio>
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/Renderer.h"

namespace {

[[gnu::noinline]] int* leakOnPurpose() {
    return new int[32]{7};
}

}  // namespace

int main() {
    auto renderer = engine::render::createOffscreenRenderer();
    engine::Scene scene;
    if (std::string err = renderer->renderFrame(scene, 64, 64); !err.empty()) {
        std::fprintf(stderr, "no offscreen frame: %s\n", err.c_str());
        return 2;
    }
    int* lost = leakOnPurpose();
    std::printf("leaked %d\n", lost[0]);
    lost = nullptr;
    return 0;
}
