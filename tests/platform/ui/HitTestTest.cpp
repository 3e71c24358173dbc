/*
 * Checks which graphic lies under a screen point and which handler a tap there reaches. The main
 * scene stacks a front canvas with a panel over a back canvas filled by one button, and most tests
 * change one setting and tap again. HitTest, ControlAt, IsPointerOverUI, the tap itself and the
 * draw list are all asked about the same scene, so that what is drawn on top is also what takes
 * the touch. A UiProbe on "Game" records the handlers that ran.
 */
#include "UiFixture.h"
#include "support/UiProbe.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

using engine::Vector2;
using nlohmann::json;

namespace {

// Anchored to the corners of its parent with no size added, so it fills the whole canvas and there
// is no gap for a tap to miss.
json fullButton(const std::string& name, const std::string& method) {
    return UiFixture::rectObject(
        name, {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
        {{{"type", "Image"}, {"color", "#3070c0"}},
         {{"type", "Button"},
          {"onClick", {{{"target", "Game"}, {"component", "UiProbe"}, {"method", method}}}}}});
}

class HitTestTest : public UiFixture {
  protected:
    // The front canvas comes first in the file: sorting order, not file order, puts it on top.
    void loadTwoCanvases() {
        // The panel covers the upper half of the screen, y 585 to 1170. "Close" sits in its middle
        // as a child, so the panel's CanvasGroup governs the button too.
        json front = canvas(
            "Front",
            {rectObject("TopPanel", {{"anchorMin", {0, 0.5}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                        {{{"type", "Image"}}, {{"type", "CanvasGroup"}}},
                        {rectObject("Close", {{"sizeDelta", {200, 100}}},
                                    {{{"type", "Image"}},
                                     {{"type", "Button"},
                                      {"onClick", {{{"target", "Game"}, {"method", "onOther"}}}}}})})},
            5);
        json back = canvas("Back", {fullButton("Play", "onTapped")}, 0);
        load(json::array({{{"name", "Game"}, {"components", {{{"type", "UiProbe"}}}}}, front, back}));
    }
    // Looks the probe up on each call, because loading the scene again replaces it and a kept
    // reference would be left behind.
    UiProbe& probe() { return get<UiProbe>("Game"); }
    // kTop is on the panel but off its button, which spans x 220 to 320 and y 852.5 to 902.5.
    // kBottom is below the panel, where only the back button lies, and kClose is the middle of
    // "Close".
    static constexpr Vector2 kTop{100, 1100}, kBottom{270, 200}, kClose{270, 877.5f};
};

TEST_F(HitTestTest, TheTopmostGraphicTakesTheTapAndBlocksWhatIsUnder) {
    loadTwoCanvases();
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), find("Front/TopPanel")->GetComponent<engine::Graphic>());
    // The hit graphic and the control are separate answers: a plain panel has no control to give,
    // yet it still keeps the tap from the button behind it.
    EXPECT_EQ(engine::ui::ControlAt(*scene, kTop), nullptr);  // a panel, not a control
    tap(kTop);
    EXPECT_EQ(probe().count("onTapped"), 0);
    tap(kBottom);
    EXPECT_EQ(probe().count("onTapped"), 1);
    tap(kClose);
    EXPECT_EQ(probe().count("onOther"), 1);
    EXPECT_EQ(probe().count("onTapped"), 1);
}

// Sets apart two effects that are easily confused: letting a tap through to what lies behind, and
// taking the tap without acting on it. Each case makes one change to a freshly loaded scene.
TEST_F(HitTestTest, CanvasGroupsAndSwitchesDecideWhatTakesTaps) {
    struct Case {
        const char* what;
        std::function<void(UiFixture&)> change;
        Vector2 at;
        const char* expectCall;  // null: no handler runs
        // Whether any graphic takes the pointer at that point. It can be true with no handler run,
        // as when a disabled button or a bare panel absorbs the tap.
        bool overUi;
    };
    const Case cases[] = {
        {"panel group lets taps through",
         [](UiFixture& f) { f.get<engine::CanvasGroup>("Front/TopPanel").blocksRaycasts = false; }, kClose,
         "onTapped", true},
        {"panel group not interactable: its button takes the tap but does nothing",
         [](UiFixture& f) { f.get<engine::CanvasGroup>("Front/TopPanel").interactable = false; }, kClose,
         nullptr, true},
        {"button switched off: the tap stops at the panel",
         [](UiFixture& f) { f.get<engine::Button>("Front/TopPanel/Close").interactable = false; }, kClose,
         nullptr, true},
        {"panel object off", [](UiFixture& f) { f.find("Front/TopPanel")->SetActive(false); }, kTop,
         "onTapped", true},
        {"panel not a raycast target",
         [](UiFixture& f) {
             // The panel stays active and visible; it just no longer counts as something to hit,
             // so the back button receives the tap.
             f.find("Front/TopPanel")->GetComponent<engine::Graphic>()->raycastTarget = false;
         },
         kTop, "onTapped", true},
        {"front canvas sorted below", [](UiFixture& f) { f.get<engine::Canvas>("Front").sortingOrder = -1; },
         kTop, "onTapped", true},
        {"back button off: nothing under the tap",
         [](UiFixture& f) { f.find("Back/Play")->SetActive(false); }, kBottom, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadTwoCanvases();
        c.change(*this);
        // IsPointerOverUI takes no point of its own and reads the current pointer, so the position
        // must be set before the question is asked.
        engine::Input::pointerPosition = c.at;
        EXPECT_EQ(engine::ui::IsPointerOverUI(), c.overUi);
        tap(c.at);
        if (c.expectCall) {
            // Compares the whole list, so a second handler running for the same tap fails the case
            // as well.
            EXPECT_EQ(probe().calls, std::vector<std::string>{c.expectCall});
        } else {
            EXPECT_TRUE(probe().calls.empty());
        }
    }
}

// A nested canvas counts with its parent until it overrides sorting. Only then does its own order,
// 10, compete with the front canvas at 5.
TEST_F(HitTestTest, ANestedCanvasThatOverridesSortingGoesAboveHigherCanvases) {
    loadTwoCanvases();
    // A popup inside the back canvas, sorted above the front one: it takes the tap on the top half.
    engine::GameObject* popup = scene->createObject("Popup", find("Back"), "RectTransform");
    // Asking createObject for "RectTransform" makes this cast valid; on a plain transform it would
    // throw.
    auto& prt = dynamic_cast<engine::RectTransform&>(popup->transform());
    prt.setAnchorMin({0, 0});
    prt.setAnchorMax({1, 1});
    prt.setSizeDelta({0, 0});
    auto* c = popup->AddComponent<engine::Canvas>();
    popup->AddComponent<engine::Image>();
    // Still sorted with the back canvas at 0, the full-screen popup stays behind the front panel.
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), find("Front/TopPanel")->GetComponent<engine::Graphic>());
    c->overrideSorting = true;
    c->sortingOrder = 10;
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), popup->GetComponent<engine::Graphic>());
    engine::render::UiDrawList list;
    engine::ui::BuildDrawList(*scene, list);
    ASSERT_FALSE(list.batches.empty());
    // Drawn last: its quad is the last one in the list.
    auto& last = list.vertices.back();
    // The last corner of the popup's quad is the top left of the 540 by 1170 screen. If the front
    // canvas were drawn last, the quad would be that of "Close", whose top left is at 220, 902.5.
    EXPECT_NEAR(last.x, 0, 0.01f);
    EXPECT_NEAR(last.y, 1170, 0.01f);
}

TEST_F(HitTestTest, LaterSiblingsAreOnTopAndMasksClipTaps) {
    // On the screen the box spans x 170 to 370, "Wide" 20 to 520 and "Small" 245 to 295. The box
    // hides its own image but still clips its children, to taps as well as to drawing.
    json box = rectObject(
        "Box", {{"sizeDelta", {400, 200}}},
        {{{"type", "Image"}}, {{"type", "Mask"}, {"showMaskGraphic", false}}},
        {rectObject("Wide", {{"sizeDelta", {1000, 100}}},
                    {{{"type", "Image"}},
                     {{"type", "Button"}, {"onClick", {{{"target", "Game"}, {"method", "onTapped"}}}}}}),
         rectObject("Small", {{"sizeDelta", {100, 100}}},
                    {{{"type", "Image"}},
                     {{"type", "Button"}, {"onClick", {{{"target", "Game"}, {"method", "onOther"}}}}}})});
    load(json::array({{{"name", "Game"}, {"components", {{{"type", "UiProbe"}}}}}, canvas("Canvas", {box})}));
    const Vector2 centre{270, 585};
    tap(centre);            // both buttons cover it: the later sibling wins
    tap({270 + 80, 585});   // inside the box, only the wide one
    tap({270 + 200, 585});  // the wide button reaches here, but the box clips it
    // Three taps and two calls: x 470 is on the wide button but beyond the box's right edge at
    // 370, so that tap reaches nothing.
    EXPECT_EQ(get<UiProbe>("Game").calls, (std::vector<std::string>{"onOther", "onTapped"}));
    EXPECT_EQ(engine::ui::HitTest(*scene, {270 + 200, 585}), nullptr);
}

}  // namespace
