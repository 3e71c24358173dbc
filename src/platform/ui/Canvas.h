#pragma once
// A screen-space overlay canvas: the root of a UI tree, drawn over the 3D scene. Canvases draw in
// ascending sortingOrder (scene order among equals), so the last drawn is on top for taps too. A canvas
// nested in another draws inside its parent's order unless it sets overrideSorting.
#include <vector>

#include "platform/core/Component.h"

namespace engine {

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas)
  public:
    int sortingOrder = 0;
    bool overrideSorting = false;
    // Canvas units along the bottom edge that this root canvas takes for itself (an ad banner): while it
    // is enabled, root canvases drawn under it are laid out above that strip.
    float bottomStrip = 0;
    void fields(FieldVisitor& v) override {
        v.field("sortingOrder", sortingOrder);
        v.field("overrideSorting", overrideSorting);
        v.field("bottomStrip", bottomStrip);
    }

    // Screen pixels per canvas unit, set by a CanvasScaler on the same object (1 without one).
    float scaleFactor() const;
    bool isRootCanvas() const;
    // The canvas this one draws inside, or itself when it is a root or overrides sorting.
    Canvas* sortingCanvas();
    Canvas* rootCanvas();
    void setScaleFactor(float f) { scaleFactor_ = f; }

    void OnEnable() override;
    void OnDisable() override;
    // The enabled canvases of a scene, in the order they were enabled (into `out`, cleared first).
    static void enabledCanvases(const Scene& scene, std::vector<Canvas*>& out);

  private:
    float scaleFactor_ = 1;
};

}  // namespace engine
