/*
 * Builds the two ad screens as ordinary UI objects on the current scene and hands their roots to
 * the caller. Each builder makes a root canvas and hangs children and buttons under it; the
 * buttons run the callbacks passed in. setCountdown() and showCloseButton() later find their
 * objects by path from the root, so the names given here must match those paths.
 */
#include "platform/sdk/ads/AdCanvas.h"

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::ads::canvas {

namespace {

// The full-screen ad sorts above the banner, so it covers the strip when both are up.
constexpr int kAdSortingOrder = 1000;
constexpr int kBannerSortingOrder = 900;
// Used for the strip's height and for the room kept free below the game's canvases, which must
// agree.
constexpr float kBannerHeight = 110;
const Color kInk{0.13f, 0.15f, 0.2f, 1};
const Color kAccent{0.95f, 0.55f, 0.1f, 1};

GameObject* rootCanvas(const std::string& name, int sortingOrder) {
    GameObject* root = Scene::current().createObject(name, nullptr, "RectTransform");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;
    return root;
}

RectTransform& rect(GameObject& o) {
    // The object must have been created with a "RectTransform", as rootCanvas() and child() do;
    // for another kind the cast gives null and this dereference is invalid.
    return *dynamic_cast<RectTransform*>(&o.transform());
}

GameObject* child(GameObject& parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 pos, Vector2 size) {
    GameObject* o = Scene::current().createObject(name, &parent, "RectTransform");
    RectTransform& rt = rect(*o);
    rt.setAnchorMin(anchorMin);
    rt.setAnchorMax(anchorMax);
    rt.setAnchoredPosition(pos);
    rt.setSizeDelta(size);
    return o;
}

Text* label(GameObject& parent, const std::string& name, const std::string& text, int size, Color color,
            Vector2 pos, Vector2 box) {
    GameObject* o = child(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    // Text must not catch taps, or it would take them from the button it lies on.
    t->raycastTarget = false;
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    return t;
}

Image* fill(GameObject& o, Color color) {
    auto* img = o.AddComponent<Image>();
    img->color = color;
    return img;
}

}  // namespace

GameObject* buildFullScreenAd(const std::string& kind, std::function<void()> onClose,
                              std::function<void()> onClick) {
    GameObject* root = rootCanvas("AdCanvas", kAdSortingOrder);
    GameObject* backdrop = child(*root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    fill(*backdrop, {0.06f, 0.08f, 0.12f, 0.94f});

    GameObject* panel = child(*root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 1300});
    fill(*panel, {0.98f, 0.97f, 0.93f, 1});
    // The whole panel is the click target; the close button lies on top with a callback of its
    // own.
    panel->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    label(*panel, "Title", "Ad", 200, kInk, {0, 430}, {800, 260});
    label(*panel, "Kind", kind, 56, kInk, {0, 250}, {800, 90});
    label(*panel, "Countdown", "", 96, kAccent, {0, 0}, {800, 160});

    GameObject* close = child(*panel, "CloseButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -460}, {460, 170});
    fill(*close, kAccent);
    close->AddComponent<Button>()->onClick.AddListener(std::move(onClose));
    label(*close, "Label", "Close", 72, {1, 1, 1, 1}, {0, 0}, {440, 150});
    // Hidden until showCloseButton(), so the ad cannot be closed from the screen during the
    // countdown.
    close->SetActive(false);
    return root;
}

// Does nothing when the object or its text is missing.
void setCountdown(GameObject& ad, const std::string& text) {
    if (GameObject* o = ad.find("Panel/Countdown"))
        if (auto* t = o->GetComponent<Text>()) t->text = text;
}

void showCloseButton(GameObject& ad) {
    if (GameObject* o = ad.find("Panel/CloseButton")) o->SetActive(true);
}

GameObject* buildBanner(std::function<void()> onClick) {
    GameObject* root = rootCanvas("AdBanner", kBannerSortingOrder);
    // The banner takes its own strip: the game's canvases make room above it.
    root->GetComponent<Canvas>()->bottomStrip = kBannerHeight;
    GameObject* strip = child(*root, "Strip", {0, 0}, {1, 0}, {0, 0}, {0, kBannerHeight});
    // With the pivot at its bottom edge the strip stands on the screen's edge; a centred pivot
    // would put 55 of its 110 units below it.
    rect(*strip).setPivot({0.5f, 0});
    fill(*strip, {0.16f, 0.18f, 0.24f, 0.96f});
    strip->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
    GameObject* text = child(*strip, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = text->AddComponent<Text>();
    t->text = "Ad";
    t->fontSize = 48;
    t->color = {1, 1, 1, 1};
    t->raycastTarget = false;
    return root;
}

}  // namespace engine::ads::canvas
