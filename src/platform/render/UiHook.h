#pragma once
// How the UI system hands its frame to the renderer: it registers one builder (at load time, on the
// main thread) that fills the draw list for the scene, in pixels of engine::Screen. The renderer calls
// it once per rendered frame, after the scene's steps, and draws the list over the 3D scene.
#include <functional>

#include "platform/render/DrawList.h"

namespace engine {
class Scene;
}

namespace engine::render {

using UiDrawListBuilder = std::function<void(Scene& scene, UiDrawList& out)>;

class UiHook {
  public:
    // Replaces the builder; an empty function removes it.
    static void set(UiDrawListBuilder builder);
    // Fills `out` (cleared first); leaves it empty without a builder.
    static void build(Scene& scene, UiDrawList& out);
};

}  // namespace engine::render
