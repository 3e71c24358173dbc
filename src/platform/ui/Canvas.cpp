/*
 * Tracks the enabled canvases in a registry and answers questions about nesting by walking up the
 * parents, where disabled canvases are passed over as if absent. Nothing is cached, so the answers
 * follow reparenting and enabling at once. The scaler part only computes a factor; canvases report
 * the one stored through setScaleFactor().
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"

namespace engine {

namespace {
std::vector<Ref<Canvas>>& registry() {
    static std::vector<Ref<Canvas>> list;
    return list;
}
}  // namespace

void Canvas::OnEnable() {
    registry().emplace_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(registry(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

void Canvas::enabledCanvases(const Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    std::erase_if(registry(), [](const Ref<Canvas>& c) { return !c; });
    for (auto& c : registry())
        if (c->gameObject().scene() == &scene) out.push_back(c.get());
}

float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    // Only the root's own factor counts, whatever a nested canvas has stored. The call goes one
    // level deep, because a root is its own rootCanvas().
    return root == this ? scaleFactor_ : root->scaleFactor();
}

bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

Canvas* Canvas::sortingCanvas() {
    if (overrideSorting) return this;
    // The nearest ancestor that overrides sorting wins over the root; nested canvases in between
    // that do neither are skipped.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>();
            c && c->enabled() && (c->overrideSorting || c->isRootCanvas()))
            return c;
    return this;
}

void CanvasScaler::fields(FieldVisitor& v) {
    v.field("uiScaleMode", uiScaleMode);
    v.field("referenceResolution", referenceResolution);
    v.field("matchWidthOrHeight", matchWidthOrHeight);
    v.field("scaleFactor", scaleFactor);
}

float CanvasScaler::computeScaleFactor(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0 || w <= 0 || h <= 0)
        return scaleFactor > 0 ? scaleFactor : 1;
    // Blend in log space so that halving one side and doubling the other cancel out.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // On a 2160 x 1920 screen with reference 1080 x 1920, lw is 1 and lh is 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    float lw = std::log2(w / referenceResolution.x);
    float lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
