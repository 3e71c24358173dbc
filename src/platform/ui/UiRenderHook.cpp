// Hands the UI's triangles to the renderer, which draws them over the 3D scene.
#include "platform/render/UiHook.h"
#include "platform/ui/UiSystem.h"

namespace {
const bool hooked = [] {
    engine::render::UiHook::set(
        [](engine::Scene& scene, engine::render::UiDrawList& out) { engine::ui::BuildDrawList(scene, out); });
    return true;
}();
}  // namespace
