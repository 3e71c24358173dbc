#pragma once
// The UI system of a scene: attached to every scene by the engine's system table, it lays the canvases out,
// hit tests taps (before the per-frame steps, so a click's handler runs in the frame the tap comes up),
// clicks buttons, focuses and feeds input fields, scrolls, and advances animators and tweens (after the
// per-frame steps). The renderer asks it for the frame's UI triangles (registered with render::UiHook).
//
// A screen in a scene file, for example:
//   {"name": "HomeCanvas", "transform": {"type": "RectTransform"},
//    "components": [{"type": "Canvas", "sortingOrder": 1},
//                   {"type": "CanvasScaler", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0}],
//    "children": [
//      {"name": "Play", "transform": {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta":
//      [500, 160]},
//       "components": [{"type": "Image", "sprite": "ui/rounded_button.png", "imageType": "Sliced",
//                       "border": {"left": 28, "right": 28, "top": 28, "bottom": 28}, "color": "#ff9f1c"},
//                      {"type": "Button", "onClick": [{"target": "Managers", "component": "main_manager",
//                                                      "method": "OnNormalButton"}]}],
//       "children": [{"name": "Label", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
//                                                     "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//                     "components": [{"type": "Text", "text": "PLAY", "fontSize": 64, "raycastTarget":
//                     false},
//                                    {"type": "GraphicOutline", "effectDistance": [2, -2]}]}]}]}
// Every object under a canvas needs "transform": {"type": "RectTransform"}.
#include <memory>
#include <string>

#include "platform/math/Vector.h"
#include "platform/render/DrawList.h"

namespace engine {

class Scene;
class GameObject;
class Graphic;
class Selectable;
class InputField;

namespace ui {

// The UI's own state of one scene (focus, press, drag), kept alive by the systems that use it.
struct UiState;
std::shared_ptr<UiState> Attach(Scene& scene);
// Hit tests and clicks the frame's press and release, feeds the focused input field.
void ProcessInput(Scene& scene, UiState& state);
// Lays the canvases out, so state dumps and the game's own reads see this frame's rectangles whether or
// not anything draws.
void Layout(Scene& scene, UiState& state);

// Lays out the scene's canvases for the current screen size and fills `out` (cleared first) with the UI
// in screen pixels, canvases in sorting order.
void BuildDrawList(Scene& scene, render::UiDrawList& out);

// The layout pass alone: canvas scaling, layout groups and fitters, rectangles.
void UpdateLayout(Scene& scene);

// The topmost raycast-target graphic under a screen point in the current scene, or null.
Graphic* HitTest(Scene& scene, Vector2 screenPoint);
// The control a tap at the point would reach (the nearest Selectable at or above the hit graphic), or
// null when the topmost graphic belongs to no control or nothing is hit.
Selectable* ControlAt(Scene& scene, Vector2 screenPoint);

// Whether the pointer is over a UI graphic that takes taps, in the current scene.
bool IsPointerOverUI();

// The input field being typed into, or null.
InputField* FocusedInputField(Scene& scene);
void SetFocus(Scene& scene, InputField* field);

// Screen point of a UI object's rectangle centre (after a layout pass).
Vector2 ScreenCenter(const GameObject& object);

}  // namespace ui
}  // namespace engine
