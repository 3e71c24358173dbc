#pragma once
// The UI components found on one object, kept with the ids of the components they were found among.
#include <cstdint>
#include <vector>

namespace engine {
class Canvas;
class CanvasGroup;
class Graphic;
class Selectable;
class InputField;
class Mask;
class HorizontalOrVerticalLayoutGroup;
class ContentSizeFitter;
class ScrollRect;
class Shadow;
}  // namespace engine

namespace engine::ui {

struct NodeCache {
    std::vector<uint64_t> ids;
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    InputField* inputField = nullptr;
    Mask* mask = nullptr;
    HorizontalOrVerticalLayoutGroup* layout = nullptr;
    ContentSizeFitter* fitter = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<Shadow*> shadows;
};

}  // namespace engine::ui
