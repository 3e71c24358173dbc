/*
 * Lays out a scene's canvases, draws them, hit tests them and routes pointer and typing input to
 * controls. Layout fills the sorted canvas list and the cached sizes; one walk over that list then
 * either emits triangles or keeps the last raycast target under a point, so hits follow the
 * drawing order. Hit tests and draw lists run a layout first and need no earlier pass. The state
 * lives as long as the shared pointer from Attach is held; the map here keeps weak references, so
 * a lookup by scene can find nothing.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_set>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/NodeCache.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tween.h"

namespace engine::ui {

Vector2 fittedSize(const RectTransform& rt, Vector2 current);

struct UiState {
    Ref<InputField> focused;
    Ref<Selectable> pressed;
    Ref<ScrollRect> scroll;
    Vector2 pressPos{}, lastPos{};
    bool dragging = false;
    // Raised for each walk. A control tint stamped with an older number is ignored, so tints never
    // need clearing.
    uint32_t pass = 0;
    // Scratch lists of the layout pass, kept for their capacity.
    std::vector<Canvas*> found, canvases;
    // Sibling-index path and canvas. The list only grows: entries past the current count are stale
    // and kept for their buffers.
    std::vector<std::pair<std::vector<int>, Canvas*>> order;
};

namespace {

std::map<const Scene*, std::weak_ptr<UiState>>& states() {
    static std::map<const Scene*, std::weak_ptr<UiState>> m;
    return m;
}

// Null when the scene has no live state. The lock ends on return, so the raw pointer is good only
// while someone else holds the state.
UiState* stateOf(const Scene& scene) {
    auto it = states().find(&scene);
    if (it == states().end()) return nullptr;
    auto sp = it->second.lock();
    return sp.get();  // the scene's systems own it
}

RectTransform* rectOf(const GameObject& o) {
    return dynamic_cast<RectTransform*>(&o.transform());
}

// Asking also records: the first call for an object returns false, later ones true.
bool warnedOnce(const GameObject& o) {
    static std::unordered_set<uint64_t> seen;
    return !seen.insert(o.instanceId()).second;
}

// ---- layout ----

void layoutNode(RectTransform& rt, Vector2 parentSize, Vector2 parentPivot) {
    const NodeCache& nc = rt.uiComponents();
    if (nc.fitter && nc.fitter->enabled()) {
        // Width is the anchors' share of the parent plus sizeDelta, so adding the shortfall to
        // sizeDelta reaches the wanted size. With a parent of 400, anchors 0 to 1 and sizeDelta
        // -100, the width is 300; wanting 340 makes sizeDelta -60.
        Vector2 a = rt.anchorMin(), b = rt.anchorMax();
        Vector2 now{parentSize.x * (b.x - a.x) + rt.sizeDelta().x,
                    parentSize.y * (b.y - a.y) + rt.sizeDelta().y};
        Vector2 want = fittedSize(rt, now);
        if (!(want == now)) rt.setSizeDelta(rt.sizeDelta() + (want - now));
    }
    rt.place(parentSize, parentPivot);
    Vector2 size = rt.cachedSize();
    // This and the layout group run once the rectangle has its size and before the children are
    // placed, so changes they make to a child count in the same pass.
    if (nc.inputField) nc.inputField->refreshLabels();
    if (nc.layout && nc.layout->enabled()) nc.layout->arrange(size);
    for (auto& ch : rt.gameObject().children()) {
        if (!ch->activeSelf()) continue;
        RectTransform* crt = rectOf(*ch);
        if (!crt) {
            if (!warnedOnce(*ch))
                Log::warning("UI object " + ch->path() +
                             " has no RectTransform; it is not laid out or drawn");
            continue;
        }
        layoutNode(*crt, size, rt.pivot());
    }
    // Comes last, when everything below has its size for this pass.
    if (nc.scroll && nc.scroll->enabled()) nc.scroll->clampContent();
}

// Canvases that start a drawing order (roots and those overriding sorting), bottom first.
const std::vector<Canvas*>& sortedCanvases(Scene& scene, UiState& st) {
    Canvas::enabledCanvases(scene, st.found);
    size_t n = 0;
    for (Canvas* c : st.found) {
        if (!c->gameObject().activeInHierarchy()) continue;
        if (!rectOf(c->gameObject())) {
            if (!warnedOnce(c->gameObject()))
                Log::warning("canvas " + c->gameObject().path() + " has no RectTransform; it is not drawn");
            continue;
        }
        // Other nested canvases are drawn within the walk of the canvas above them.
        if (!c->isRootCanvas() && !c->overrideSorting) continue;
        if (st.order.size() <= n) st.order.emplace_back();
        // Scene order among equal sorting orders: the sibling indices from the root down.
        auto& key = st.order[n].first;
        key.clear();
        for (const GameObject* o = &c->gameObject(); o; o = o->parent())
            key.push_back(o->transform().GetSiblingIndex());
        // The path was gathered upwards; root first, it compares in scene order. {0, 2} comes
        // before {0, 2, 1}, so a parent canvas lies beneath its nested one, and both come before
        // {1}.
        std::reverse(key.begin(), key.end());
        st.order[n++].second = c;
    }
    // Only the first n entries belong to this call, so the sort stops there.
    std::stable_sort(st.order.begin(), st.order.begin() + long(n), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    st.canvases.clear();
    for (size_t i = 0; i < n; ++i) st.canvases.push_back(st.order[i].second);
    return st.canvases;
}

// Needs two passes over the canvases, because a canvas has to know the strips of those sorted
// above it before it is placed.
void layoutScene(Scene& scene, UiState& st) {
    float w = float(Screen::width), h = float(Screen::height);
    auto scaleOf = [w, h](Canvas& c) {
        auto* scaler = c.GetComponent<CanvasScaler>();
        return scaler && scaler->enabled() ? scaler->computeScaleFactor(w, h) : 1.0f;
    };
    // Strips taken along the bottom edge, in pixels, by the sorting order of the canvas taking them.
    std::vector<std::pair<int, float>> strips;
    for (Canvas* c : sortedCanvases(scene, st))
        if (c->isRootCanvas() && c->bottomStrip > 0)
            strips.emplace_back(c->sortingOrder, std::min(h, c->bottomStrip * scaleOf(*c)));
    for (Canvas* c : sortedCanvases(scene, st)) {
        // A nested canvas that overrides sorting is laid out as an ordinary child of its root;
        // only its drawing is separate.
        if (!c->isRootCanvas()) continue;
        RectTransform& rt = *rectOf(c->gameObject());
        float s = scaleOf(*c);
        c->setScaleFactor(s);
        float below = 0;
        // The tallest strip of a strictly higher order counts, not the sum. With 150 pixels at
        // order 5 and 80 at order 3, a canvas at order 1 gets 150 and one at order 5 gets 0.
        for (auto& [order, pixels] : strips)
            if (c->sortingOrder < order) below = std::max(below, pixels);
        rt.driveAsRootCanvas(w, h, s, below);
        Vector2 size = rt.cachedSize();
        const NodeCache& nc = rt.uiComponents();
        // The root skips layoutNode because the screen sets its rectangle, so a size fitter on it
        // has no effect here.
        if (nc.layout && nc.layout->enabled()) nc.layout->arrange(size);
        for (auto& ch : rt.gameObject().children()) {
            if (!ch->activeSelf()) continue;
            if (RectTransform* crt = rectOf(*ch)) layoutNode(*crt, size, rt.pivot());
        }
    }
}

// ---- drawing and hit testing: one walk in drawing order ----

struct Walk {
    enum class Mode { Draw, Hit } mode;
    uint32_t pass;
    render::UiDrawList* out = nullptr;
    Vector2 point{};
    // Overwritten by each later match, so the topmost one is left at the end.
    Graphic* hit = nullptr;

    struct Clip {
        bool on = false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // The walk may start deep in the tree, so the matrix, alpha and blocking of the objects above
    // are gathered first. It starts without a clip: masks above an overriding canvas do not cut
    // it.
    void canvas(Canvas& c) {
        GameObject& o = c.gameObject();
        Matrix4x4 parentWorld;
        float alpha = 1;
        bool blocks = true;  // interactability is asked of each control's own parents
        if (GameObject* p = o.parent()) {
            parentWorld = p->transform().localToWorldMatrix();
            for (const GameObject* a = p; a; a = a->parent())
                for (auto& comp : a->components())
                    if (auto* g = dynamic_cast<CanvasGroup*>(comp.get()); g && g->enabled()) {
                        alpha *= g->alpha;
                        blocks = blocks && g->blocksRaycasts;
                    }
        }
        node(o, &c, parentWorld, alpha, blocks, Clip{});
    }

    void node(GameObject& o, Canvas* drawing, const Matrix4x4& parentWorld, float alpha, bool blocks,
              Clip clip) {
        // The object's own flag is enough, since the walk passes only through active parents and
        // the starting canvas was checked against its whole hierarchy.
        if (!o.activeSelf()) return;
        RectTransform* rt = rectOf(o);
        if (!rt) return;
        const NodeCache& nc = rt->uiComponents();
        // This canvas has its own entry in the sorted list; going on here would draw it twice.
        if (nc.canvas && nc.canvas != drawing && nc.canvas->enabled() && nc.canvas->overrideSorting) return;
        Matrix4x4 world =
            parentWorld * Matrix4x4::TRS(rt->localPosition(), rt->localRotation(), rt->localScale());
        if (nc.group && nc.group->enabled()) {
            alpha *= nc.group->alpha;
            blocks = blocks && nc.group->blocksRaycasts;
        }
        if (nc.selectable && nc.selectable->enabled())
            if (Graphic* g = nc.selectable->graphic()) {
                // Stored before the graphic is reached, which works for a graphic on this object
                // or below it.
                g->controlTint = nc.selectable->currentTint();
                g->controlTintPass = pass;
            }
        Graphic* g = nc.graphic && nc.graphic->enabled() ? nc.graphic : nullptr;
        // Affects drawing only: a hidden mask graphic can still be hit, and its mask still clips.
        bool maskHides = nc.mask && nc.mask->enabled() && !nc.mask->showMaskGraphic;
        if (g) {
            if (mode == Mode::Draw) {
                if (!maskHides) drawGraphic(*g, nc, world, alpha, clip);
            } else if (g->raycastTarget && blocks && inClip(clip) && contains(*rt, world)) {
                hit = g;
            }
        }
        // Narrowed after the object's own graphic, so a mask cuts its children and not itself.
        if (nc.mask && nc.mask->enabled()) clip = intersect(clip, bounds(*rt, world));
        for (auto& ch : o.children()) node(*ch, drawing, world, alpha, blocks, clip);
    }

    bool inClip(const Clip& c) const {
        return !c.on || (point.x >= c.x0 && point.x <= c.x1 && point.y >= c.y0 && point.y <= c.y1);
    }

    bool contains(const RectTransform& rt, const Matrix4x4& world) const {
        // Inverse of the 2D part of the world matrix.
        float a = world.m[0][0], b = world.m[0][1], c = world.m[1][0], d = world.m[1][1];
        float det = a * d - b * c;
        // A rectangle flattened by a zero scale has no inverse and cannot be hit.
        if (std::fabs(det) < 1e-12f) return false;
        float px = point.x - world.m[3][0], py = point.y - world.m[3][1];
        // At scale 2 and position (100, 50), the point (130, 60) gives px 30, py 10 and det 4, so
        // the local point is (15, 5). That is inside a 40 by 20 rectangle with a centred pivot.
        float lx = (d * px - c * py) / det, ly = (-b * px + a * py) / det;
        Vector2 size = rt.cachedSize();
        float x0 = -rt.pivot().x * size.x, y0 = -rt.pivot().y * size.y;
        return lx >= x0 && lx <= x0 + size.x && ly >= y0 && ly <= y0 + size.y;
    }

    // The upright box around the four transformed corners, so a rotated mask clips to its bounding
    // box: a square of side 100 turned by 45 degrees clips about 141 wide.
    static Clip bounds(const RectTransform& rt, const Matrix4x4& world) {
        Vector2 size = rt.cachedSize();
        float x0 = -rt.pivot().x * size.x, y0 = -rt.pivot().y * size.y;
        Clip c{true, 1e30f, 1e30f, -1e30f, -1e30f};
        for (float x : {x0, x0 + size.x})
            for (float y : {y0, y0 + size.y}) {
                Vector3 p = world.MultiplyPoint3x4({x, y, 0});
                c.x0 = std::min(c.x0, p.x);
                c.y0 = std::min(c.y0, p.y);
                c.x1 = std::max(c.x1, p.x);
                c.y1 = std::max(c.y1, p.y);
            }
        return c;
    }

    // Rectangles that do not overlap give x1 below x0 or y1 below y0, a clip that inClip finds no
    // point in.
    static Clip intersect(Clip a, Clip b) {
        if (!a.on) return b;
        return Clip{true, std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                    std::min(a.y1, b.y1)};
    }

    void drawGraphic(Graphic& g, const NodeCache& nc, const Matrix4x4& world, float alpha, const Clip& clip) {
        Color tint = g.color;
        if (g.controlTintPass == pass) {
            Color t = g.controlTint;
            tint = {tint.r * t.r, tint.g * t.g, tint.b * t.b, tint.a * t.a};
        }
        tint.a *= alpha;
        // A fully transparent graphic skips its shadows as well, yet it still takes taps, as the
        // hit branch does not look at alpha.
        if (tint.a <= 0) return;
        DrawContext ctx{*out, {}};
        if (clip.on) {
            // Rounded outwards to keep partly covered pixels: 10.4 to 20.2 becomes 10 to 21, a
            // width of 11.
            int x0 = int(std::floor(clip.x0)), y0 = int(std::floor(clip.y0));
            int x1 = int(std::ceil(clip.x1)), y1 = int(std::ceil(clip.y1));
            if (x1 <= x0 || y1 <= y0) return;
            ctx.scissor = {x0, y0, x1 - x0, y1 - y0};
        }
        ctx.setMatrix(world);
        for (Shadow* s : nc.shadows) {
            if (!s->enabled()) continue;
            Color sc = s->effectColor;
            // Shadows fade along with the graphic.
            sc.a *= tint.a;
            Vector2 d = s->effectDistance;
            bool outline = dynamic_cast<GraphicOutline*>(s) != nullptr;
            // An outline is the graphic stamped around it: the diagonals alone would leave notches beside
            // straight strokes, so the four sides are stamped too.
            const Vector2 offsets[8] = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y},
                                        {d.x, 0},   {-d.x, 0},   {0, d.y},    {0, -d.y}};
            // A plain shadow uses the first offset alone.
            for (int i = 0; i < (outline ? 8 : 1); ++i) {
                DrawContext shifted = ctx;
                // The offset is in local units and goes through the matrix, so it scales and turns
                // with the graphic: 2 units at scale 1.5 move it 3 pixels.
                shifted.tx += ctx.a * offsets[i].x + ctx.c * offsets[i].y;
                shifted.ty += ctx.b * offsets[i].x + ctx.d * offsets[i].y;
                g.draw(shifted, sc);
            }
        }
        g.draw(ctx, tint);
    }
};

// The nearest enabled control at or above the graphic, so a label inside a button leads to the
// button. A null graphic gives null.
Selectable* controlOf(Graphic* g) {
    for (GameObject* o = g ? &g->gameObject() : nullptr; o; o = o->parent()) {
        for (auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
    }
    return nullptr;
}

ScrollRect* scrollOf(Graphic* g) {
    for (GameObject* o = g ? &g->gameObject() : nullptr; o; o = o->parent())
        if (auto* s = o->GetComponent<ScrollRect>(); s && s->enabled()) return s;
    return nullptr;
}

// The layout also refills st.canvases, which the loop below walks bottom first.
Graphic* hitTest(Scene& scene, UiState& st, Vector2 p) {
    layoutScene(scene, st);
    Walk w{Walk::Mode::Hit, ++st.pass};
    w.point = p;
    for (Canvas* c : st.canvases) w.canvas(*c);
    return w.hit;
}

void setFocus(UiState& st, InputField* field) {
    InputField* old = st.focused.get();
    if (old == field) return;
    // Changed before either field is told, so a handler that moves the focus again finds the new
    // value. The check below then skips a field that has already lost it.
    st.focused = field;
    if (old) old->focusChanged(false);
    if (field && st.focused.get() == field) field->focusChanged(true);
}

// Press, hold and release are tested separately, so a tap that starts and ends within one frame
// still clicks.
void processInput(Scene& scene, UiState& st) {
    Vector2 p = Input::pointerPosition;
    if (Input::pressedThisFrame) {
        Graphic* g = hitTest(scene, st, p);
        Selectable* control = controlOf(g);
        // A control that is not interactable absorbs the press; nothing behind it is tried.
        if (control && !control->IsInteractable()) control = nullptr;
        st.pressed = control;
        // Kept even when a control is pressed, so a drag that starts on a button can still scroll.
        st.scroll = scrollOf(g);
        st.pressPos = st.lastPos = p;
        st.dragging = false;
        // The old field loses focus before the new control hears of the press.
        if (st.focused && st.focused.get() != control) setFocus(st, nullptr);
        if (control) {
            control->setPressedLook(true);
            Scene::guarded(*control, "OnPointerDown", [&] { control->onPointerDown(); });
        }
    }
    if (Input::held && !Input::pressedThisFrame) {
        // Passing the threshold turns the press into a drag and drops the control, so letting go
        // will not click it.
        if (st.scroll && !st.dragging && (p - st.pressPos).magnitude() > st.scroll->dragThreshold) {
            st.dragging = true;
            if (st.pressed) st.pressed->setPressedLook(false);
            st.pressed = nullptr;
            // The first dragBy covers the whole way from the press: with a threshold of 10 and a
            // move of 12, the content is dragged by 12.
            st.lastPos = st.pressPos;
        }
        if (st.dragging && st.scroll) {
            st.scroll->dragBy(p - st.lastPos);
            st.lastPos = p;
        }
        // The pressed look follows the pointer off the control and back on. This runs a layout and
        // a hit test each held frame.
        if (st.pressed) st.pressed->setPressedLook(controlOf(hitTest(scene, st, p)) == st.pressed.get());
    }
    if (Input::releasedThisFrame) {
        if (Selectable* s = st.pressed.get()) {
            s->setPressedLook(false);
            // Tested afresh at release, so a control that moved away, was covered or was switched
            // off since the press gets no click.
            if (!st.dragging && controlOf(hitTest(scene, st, p)) == s && s->isActiveAndEnabled() &&
                s->IsInteractable())
                Scene::guarded(*s, "onClick", [&] { s->onPointerClick(); });
        }
        st.pressed = nullptr;
        st.scroll = nullptr;
        st.dragging = false;
    }
    // Comes after the clicks, so a field focused by this frame's tap also gets this frame's
    // typing. One that can no longer be used loses focus instead.
    if (InputField* f = st.focused.get()) {
        if (!f->isActiveAndEnabled() || !f->IsInteractable())
            setFocus(st, nullptr);
        else
            Scene::guarded(*f, "typing", [&] { f->processTyping(); });
    }
}

}  // namespace

std::shared_ptr<UiState> Attach(Scene& scene) {
    // Entries of ended scenes are cleared out here, which keeps the map from growing.
    std::erase_if(states(), [](const auto& e) { return e.second.expired(); });
    auto st = std::make_shared<UiState>();
    // Attaching again replaces the entry; an earlier state still held elsewhere is no longer found
    // through the scene.
    states()[&scene] = st;
    return st;
}

void ProcessInput(Scene& scene, UiState& state) {
    processInput(scene, state);
}

void Layout(Scene& scene, UiState& state) {
    layoutScene(scene, state);
}

void UpdateLayout(Scene& scene) {
    if (UiState* st = stateOf(scene)) layoutScene(scene, *st);
}

void BuildDrawList(Scene& scene, render::UiDrawList& out) {
    // Cleared before the state lookup, so a scene without state yields an empty list and not the
    // previous frame's triangles.
    out.clear();
    UiState* st = stateOf(scene);
    if (!st) return;
    layoutScene(scene, *st);
    Walk w{Walk::Mode::Draw, ++st->pass};
    w.out = &out;
    for (Canvas* c : st->canvases) w.canvas(*c);
}

Graphic* HitTest(Scene& scene, Vector2 p) {
    UiState* st = stateOf(scene);
    return st ? hitTest(scene, *st, p) : nullptr;
}

Selectable* ControlAt(Scene& scene, Vector2 p) {
    return controlOf(HitTest(scene, p));
}

bool IsPointerOverUI() {
    if (!Scene::hasCurrent()) return false;
    // Each call costs a layout and a walk when the scene has state.
    return HitTest(Scene::current(), Input::pointerPosition) != nullptr;
}

InputField* FocusedInputField(Scene& scene) {
    UiState* st = stateOf(scene);
    return st ? st->focused.get() : nullptr;
}

void SetFocus(Scene& scene, InputField* field) {
    if (UiState* st = stateOf(scene)) setFocus(*st, field);
}

Vector2 ScreenCenter(const GameObject& object) {
    RectTransform* rt = rectOf(object);
    // An object outside the UI is projected from its world position. For a UI object, world units
    // are already screen pixels, so the transformed centre is returned as it is.
    if (!rt) return RectTransformUtility::WorldToScreenPoint(nullptr, object.transform().position());
    Rect r = rt->rect();
    Vector3 c = rt->TransformPoint({r.center().x, r.center().y, 0});
    return {c.x, c.y};
}

}  // namespace engine::ui
