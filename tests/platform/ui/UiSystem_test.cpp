/*
 * Builds small canvases from JSON and checks what the UI makes of them: the draw list, the text
 * layout and the object that takes a tap. The fixture's load() lays the scene out once, after
 * which tests build the draw list, read text measurements, or send taps through scene ticks.
 * Expected numbers come from the 540x1170 screen and the 1080-unit reference width, so a canvas
 * unit is half a pixel, y grows upward and the screen's centre is (270, 585). Tap tests read the
 * calls collected by a UiProbe on an object named Game, which the buttons name as their target.
 * Loading replaces the scene, so references taken from an earlier one must not be kept.
 */
#include "UiFixture.h"
#include "platform/render/UiHook.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/UiProbe.h"

using engine::Vector2;
using nlohmann::json;

namespace {

// Keeps one draw list for the whole test; build() refills it from the current scene, so batches
// and vertices read earlier must be fetched again after a rebuild.
class DrawListTest : public UiFixture {
  public:
    engine::render::UiDrawList list;
    void build() { engine::ui::BuildDrawList(*scene, list); }
    // Screen bounds of the vertices of one batch.
    static void bounds(const engine::render::UiDrawList& l, const engine::render::UiBatch& b, Vector2& lo,
                       Vector2& hi) {
        // The bounds start inside out, so the first vertex sets both corners. A batch without
        // indices leaves lo above hi, which no expected rectangle matches.
        lo = {1e9f, 1e9f};
        hi = {-1e9f, -1e9f};
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
            // A batch is a range of the index list, not of the vertices, so corners are reached
            // through the indices.
            auto& v = l.vertices[l.indices[i]];
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
    }
};

TEST_F(DrawListTest, ImagesBecomeQuadsInScreenPixelsInSortingOrder) {
    json back = canvas("Back",
                       {rectObject("Panel", {{"anchoredPosition", {0, 0}}, {"sizeDelta", {400, 200}}},
                                   {{{"type", "Image"}, {"color", {0, 0, 1, 1}}},
                                    {{"type", "CanvasGroup"}, {"alpha", 0.5}}})},
                       0);
    json front =
        canvas("Front",
               {rectObject("Badge",
                           {{"anchorMin", {0, 0}},
                            {"anchorMax", {0, 0}},
                            {"pivot", {0, 0}},
                            {"anchoredPosition", {10, 20}},
                            {"sizeDelta", {100, 60}}},
                           {{{"type", "Image"}, {"color", "#ff8000"}, {"sprite", "ui/circle.png"}}})},
               3);
    // Front is loaded first although it has the higher sorting order, so finding Back's panel in
    // batch 0 shows that sorting order decides and not load order.
    load(json::array({front, back}));
    build();
    ASSERT_EQ(list.batches.size(), 2u);
    const auto& panel = list.batches[0];
    const auto& badge = list.batches[1];
    EXPECT_EQ(panel.imageId, 0);  // plain colour
    EXPECT_GT(badge.imageId, 0);
    EXPECT_EQ(panel.indexCount, 6u);
    // Width -1 marks a batch that no mask clips.
    EXPECT_EQ(panel.scissor.width, -1);

    Vector2 lo, hi;
    bounds(list, panel, lo, hi);
    // 400x200 units become 200x100 pixels, which is 100 and 50 to each side of the screen's
    // centre.
    expectNear(lo, {270 - 100, 585 - 50});
    expectNear(hi, {270 + 100, 585 + 50});
    // Colours are stored as bytes: blue 1 becomes 255, and alpha 1 times the group's 0.5 gives
    // 127.5, rounded up to 128.
    auto& pv = list.vertices[list.indices[panel.firstIndex]];
    EXPECT_EQ(pv.b, 255);
    EXPECT_EQ(pv.a, 128);  // the group's alpha
    bounds(list, badge, lo, hi);
    // Anchor and pivot are both the bottom left corner, so the position (10, 20) halves to (5,
    // 10), and the size 100x60 adds 50 and 30 pixels to reach (55, 40).
    expectNear(lo, {5, 10});
    expectNear(hi, {55, 40});
    // The first row of the sprite is at the top of the quad.
    for (uint32_t i = badge.firstIndex; i < badge.firstIndex + 6; ++i) {
        // The badge runs from y 10 to y 40, so comparing with 20 tells its lower corners from its
        // upper ones. Screen y grows upward while v grows down the image, hence v is 0 at the top.
        auto& v = list.vertices[list.indices[i]];
        EXPECT_FLOAT_EQ(v.v, v.y > 20 ? 0.0f : 1.0f);
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 128);
    }
}

// The engine's registration hands the renderer the UI's draw list: without it no frame shows any UI.
TEST_F(DrawListTest, TheRendererIsHandedTheDrawList) {
    load(json::array({canvas(
        "Hud",
        {rectObject("Panel", {{"sizeDelta", {400, 200}}}, {{{"type", "Image"}, {"color", {0, 0, 1, 1}}}})},
        0)}));
    build();
    engine::render::UiDrawList handed;
    // Filled through the hook into a second list, then compared with the one built directly from
    // the same scene.
    engine::render::UiHook::build(*scene, handed);
    ASSERT_EQ(handed.batches.size(), 1u);
    EXPECT_EQ(handed.vertices.size(), list.vertices.size());
    EXPECT_EQ(handed.indices, list.indices);
}

TEST_F(DrawListTest, SlicedImagesShadowsAndMasks) {
    // The label is 2000 units wide inside a 600-unit panel, so its text has to be cut by the
    // panel's mask and not by its own rectangle.
    json panel = rectObject("Panel", {{"sizeDelta", {600, 400}}},
                            {{{"type", "Image"},
                              {"sprite", "ui/rounded_panel.png"},
                              {"imageType", "Sliced"},
                              {"border", {{"left", 40}, {"right", 40}, {"top", 40}, {"bottom", 40}}}},
                             {{"type", "Mask"}}},
                            {rectObject("Label", {{"sizeDelta", {2000, 100}}},
                                        {{{"type", "Text"}, {"text", "Hi"}},
                                         {{"type", "GraphicOutline"}, {"effectDistance", {2, -2}}}})});
    load(json::array({canvas("Canvas", {panel})}));
    build();
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].indexCount, 9u * 6);  // nine slices
    Vector2 lo, hi;
    bounds(list, list.batches[0], lo, hi);
    expectNear(lo, {270 - 150, 585 - 100});
    // Corner slices keep their 40 sprite pixels (20 screen pixels at half scale).
    auto& second = list.vertices[list.indices[list.batches[0].firstIndex + 6]];
    EXPECT_NEAR(second.x, 270 - 150 + 20, 0.01f);

    const auto& text = list.batches[1];
    EXPECT_EQ(text.imageId, engine::ui::Font::atlasImageId());
    EXPECT_EQ(text.indexCount, 9u * 2 * 6);  // two glyphs, eight outline copies each before them
    // The scissor is the masking panel in pixels: 600x400 units give 300x200, with the lower left
    // corner at (270 - 150, 585 - 100).
    EXPECT_EQ(text.scissor, (engine::render::ScissorRect{120, 485, 300, 200}));
    EXPECT_EQ(list.vertices[list.indices[text.firstIndex]].r, 0);  // outline first, black
}

TEST_F(DrawListTest, FilledAndAspectKeepingImagesCoverPartOfTheirRectangle) {
    struct Case {
        json image;
        Vector2 lo, hi;  // screen bounds of the quad; the rectangle is 200x100 pixels around (270, 585)
    };
    // The rectangle spans x 170 to 370 and y 535 to 635. A quarter fill keeps 50 of the 200
    // pixels, from the left by default and from the right with fillOrigin 1; half a vertical fill
    // keeps the lower 50. The circle keeps its square shape, so it shrinks to 100x100 in the
    // middle, x 220 to 320.
    const Case cases[] = {
        {{{"imageType", "Filled"}, {"fillAmount", 0.25}}, {170, 535}, {220, 635}},
        {{{"imageType", "Filled"}, {"fillAmount", 0.25}, {"fillOrigin", 1}}, {320, 535}, {370, 635}},
        {{{"imageType", "Filled"}, {"fillMethod", "Vertical"}, {"fillAmount", 0.5}}, {170, 535}, {370, 585}},
        {{{"sprite", "ui/circle.png"}, {"preserveAspect", true}}, {220, 535}, {320, 635}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.dump());
        json image = c.image;
        // The type is added to a copy, so the table and the trace above show just the fields in
        // which the cases differ.
        image["type"] = "Image";
        load(json::array({canvas("Canvas", {rectObject("Bar", {{"sizeDelta", {400, 200}}}, {image})})}));
        build();
        ASSERT_EQ(list.batches.size(), 1u);
        Vector2 lo, hi;
        bounds(list, list.batches[0], lo, hi);
        expectNear(lo, c.lo);
        expectNear(hi, c.hi);
    }
    // Continues on the scene of the last case. A filled image with amount 0 must give no batch at
    // all, rather than a quad of zero width.
    get<engine::Image>("Canvas/Bar").fillAmount = 0;
    get<engine::Image>("Canvas/Bar").type = engine::Image::Type::Filled;
    build();
    EXPECT_TRUE(list.batches.empty());
}

TEST_F(DrawListTest, ABottomStripPushesTheCanvasesUnderItUp) {
    // Anchors from 0 to 1 with a zero width delta stretch the bar across its canvas. The pivot at
    // the bottom makes its lowest y the canvas's own bottom edge, so the bar shows where that edge
    // went.
    auto bar = [](const std::string& name, const char* color) {
        return rectObject(name,
                          {{"anchorMin", {0, 0}},
                           {"anchorMax", {1, 0}},
                           {"pivot", {0.5, 0}},
                           {"anchoredPosition", {0, 0}},
                           {"sizeDelta", {0, 100}}},
                          {{{"type", "Image"}, {"color", color}}});
    };
    // Each canvas has its own colour, because the vertices of the three end up in one list and
    // colour is how rows() tells them apart.
    json game = canvas("Game", {bar("Bar", "#ff0000")}, 0);
    json banner = canvas("Banner", {bar("Strip", "#00ff00")}, 900);
    // Component 0 is the Canvas, which the fixture's canvas() writes before the scaler. The strip
    // is 110 units while the green bar is 100, so the 55 pixels expected below come from this
    // field and not from the bar's height.
    banner["components"][0]["bottomStrip"] = 110;
    json ad = canvas("Ad", {bar("Bar", "#0000ff")}, 1000);
    load(json::array({game, banner, ad}));
    build();
    // The lowest and highest screen y of the vertices of one colour.
    auto rows = [&](uint8_t r, uint8_t g, uint8_t b) {
        // With no vertex of the colour, the result stays at 1e9 and -1e9, so a canvas that was not
        // drawn fails the checks instead of passing by chance.
        float lo = 1e9f, hi = -1e9f;
        for (auto& v : list.vertices)
            if (v.r == r && v.g == g && v.b == b) {
                lo = std::min(lo, v.y);
                hi = std::max(hi, v.y);
            }
        return std::pair{lo, hi};
    };
    // 540 pixels wide: half a pixel per canvas unit, so the 110-unit strip is 55 pixels tall.
    EXPECT_NEAR(rows(255, 0, 0).first, 55, 0.01f) << "the game's bottom bar sits on the strip";
    // The bar keeps its 50 pixels on top of the strip's 55: it is moved, not squeezed.
    EXPECT_NEAR(rows(255, 0, 0).second, 105, 0.01f);
    EXPECT_NEAR(rows(0, 255, 0).first, 0, 0.01f) << "the strip itself stays at the bottom edge";
    // Ad sorts at 1000, above the strip's 900, and so keeps the full screen; Game at 0 is below it
    // and gets pushed up.
    EXPECT_NEAR(rows(0, 0, 255).first, 0, 0.01f) << "a canvas drawn over the strip covers the whole screen";

    find("Banner")->SetActive(false);
    // Laid out again before drawing, since hiding one canvas changes the space another one gets.
    engine::ui::UpdateLayout(*scene);
    build();
    EXPECT_NEAR(rows(255, 0, 0).first, 0, 0.01f) << "without the strip the game takes the screen again";
}

using TextTest = UiFixture;

TEST_F(TextTest, LayoutWrapsFitsAndFollowsMarkup) {
    auto label = [](const std::string& name, json fields, float w, float h) {
        fields["type"] = "Text";
        return UiFixture::rectObject(name, {{"sizeDelta", {w, h}}}, {fields});
    };
    // One sentence serves three labels: wrapped at 300 units, left to overflow at the same size
    // and width, and shrunk to fit a box. The differences then come from the settings and not from
    // the words.
    const std::string longText = "three little birds on a branch";
    load(json::array({canvas(
        "Canvas",
        {label("Wrap", {{"text", longText}, {"fontSize", 40}}, 300, 400),
         label("Overflow", {{"text", longText}, {"fontSize", 40}, {"horizontalOverflow", "Overflow"}}, 300,
               400),
         label("Lines", {{"text", "a\nb\n\nc"}}, 300, 400),
         label("Fit",
               {{"text", longText},
                {"resizeTextForBestFit", true},
                {"resizeTextMinSize", 10},
                {"resizeTextMaxSize", 80}},
               500, 60),
         label("Plain", {{"text", "W"}, {"fontStyle", "Normal"}}, 300, 100),
         label("Bold", {{"text", "<b>W</b>"}, {"fontStyle", "Normal"}}, 300, 100),
         label("Raw", {{"text", "<b>W</b>"}, {"fontStyle", "Normal"}, {"supportRichText", false}}, 300, 100),
         label("Left", {{"text", "x"}, {"alignment", "UpperLeft"}}, 300, 100),
         label("Right", {{"text", "x"}, {"alignment", "LowerRight"}}, 300, 100)})}));
    EXPECT_GT(get<engine::Text>("Canvas/Wrap").lineCount(), 2);
    EXPECT_LE(get<engine::Text>("Canvas/Wrap").preferredHeight(), 400);
    EXPECT_EQ(get<engine::Text>("Canvas/Overflow").lineCount(), 1);
    EXPECT_GT(get<engine::Text>("Canvas/Overflow").preferredWidth(), 300);
    // The empty line between two breaks counts: a, b, nothing, c.
    EXPECT_EQ(get<engine::Text>("Canvas/Lines").lineCount(), 4);

    auto& fit = get<engine::Text>("Canvas/Fit");
    int applied = fit.appliedFontSize();
    // Best fit must settle strictly between the limits of 10 and 80, so it neither gives up at the
    // minimum nor ignores the box. The 500x60 box has to bring it below 40 as well.
    EXPECT_GT(applied, 10);
    EXPECT_LT(applied, 80);
    EXPECT_LT(applied, 40);

    // Measures the ink from the first glyph's left edge to the last one's right edge. This suits
    // one-line labels; a label without glyphs gives 0.
    auto width = [&](const char* path) {
        auto& g = get<engine::Text>(path).glyphs();
        return g.empty() ? 0.0f : g.back().x1 - g.front().x0;
    };
    EXPECT_GT(width("Canvas/Bold"), width("Canvas/Plain"));
    // The tags turn into style and leave no glyphs, so just the W remains. With rich text off, the
    // same string shows its 3 + 1 + 4 characters.
    EXPECT_EQ(get<engine::Text>("Canvas/Bold").glyphs().size(), 1u);
    EXPECT_EQ(get<engine::Text>("Canvas/Raw").glyphs().size(), 8u);  // the tags are shown

    auto& left = get<engine::Text>("Canvas/Left").glyphs();
    auto& right = get<engine::Text>("Canvas/Right").glyphs();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    // Glyphs are placed around the centre of the 300x100 rectangle, so its edges are at x -150 and
    // 150 and y -50 and 50. The margins leave room for the space a font keeps around a letter.
    EXPECT_NEAR(left[0].x0, -150, 5);
    EXPECT_GT(left[0].y1, 30);
    EXPECT_NEAR(right[0].x1, 150, 5);
    EXPECT_LT(right[0].y0, -30);
}

TEST_F(TextTest, GeometryIsRebuiltOnlyWhenSomethingChanges) {
    load(json::array({canvas("Canvas", {rectObject("Score", {{"sizeDelta", {300, 100}}},
                                                   {{{"type", "Text"}, {"text", "120"}}})})}));
    auto& t = get<engine::Text>("Canvas/Score");
    engine::render::UiDrawList list;
    engine::ui::BuildDrawList(*scene, list);
    // Read after a first build, so that layouts done while loading or for the first drawing don't
    // count.
    int before = t.layoutCount();
    for (int i = 0; i < 5; ++i) engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before);
    // Text is a plain assignment with no call to announce it; the next build has to notice the
    // difference and lay out exactly once.
    t.text = "130";
    engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before + 1);
    // The text stays the same here: a new rectangle alone must also cost one layout.
    rect("Canvas/Score").setSizeDelta({400, 100});
    engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before + 2);
}

}  // namespace

using engine::Vector2;
using nlohmann::json;

namespace {

// A button that fills its parent: anchors at opposite corners with a zero size delta. Its click
// handler is named by target object, component and method, so the scene needs an object called
// Game with a UiProbe.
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
        // TopPanel covers the upper half of the screen, y 585 to 1170, and Close sits at its
        // middle. The panel has a CanvasGroup with default settings for the tests to change.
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
    // Looked up at each call, because loading again destroys the probe of the previous scene.
    UiProbe& probe() { return get<UiProbe>("Game"); }
    // kTop is on the panel but left of Close, which spans x 220 to 320. kBottom is below the
    // panel, where Play alone lies. kClose is the centre of the panel's half: (585 + 1170) / 2 =
    // 877.5.
    static constexpr Vector2 kTop{100, 1100}, kBottom{270, 200}, kClose{270, 877.5f};
};

TEST_F(HitTestTest, TheTopmostGraphicTakesTheTapAndBlocksWhatIsUnder) {
    loadTwoCanvases();
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), find("Front/TopPanel")->GetComponent<engine::Graphic>());
    EXPECT_EQ(engine::ui::ControlAt(*scene, kTop), nullptr);  // a panel, not a control
    // Play fills the screen under the panel, so a tap that leaked through would be counted as
    // onTapped.
    tap(kTop);
    EXPECT_EQ(probe().count("onTapped"), 0);
    tap(kBottom);
    EXPECT_EQ(probe().count("onTapped"), 1);
    tap(kClose);
    EXPECT_EQ(probe().count("onOther"), 1);
    // Counts add up over the test: the 1 is still the tap at kBottom, so Close did not pass its
    // tap on to Play.
    EXPECT_EQ(probe().count("onTapped"), 1);
}

TEST_F(HitTestTest, CanvasGroupsAndSwitchesDecideWhatTakesTaps) {
    // overUi is kept apart from the expected call because a tap can land on UI and still run
    // nothing, as on a disabled button.
    struct Case {
        const char* what;
        std::function<void(UiFixture&)> change;
        Vector2 at;
        const char* expectCall;  // null: no handler runs
        bool overUi;
    };
    // Play covers the whole screen behind the front canvas, so a front that lets a tap through
    // shows up as onTapped, while one that swallows it gives no call. The first case taps Close
    // and not the bare panel, to show that the group's setting reaches its children.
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
             // This turns off the panel's own graphic; kTop lies outside Close, so nothing else of
             // the front canvas is in the way.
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
        // A fresh scene for each case, so no change carries over and the probe starts without
        // calls.
        loadTwoCanvases();
        c.change(*this);
        // IsPointerOverUI takes no position, so the pointer has to be moved before asking.
        engine::Input::pointerPosition = c.at;
        EXPECT_EQ(engine::ui::IsPointerOverUI(), c.overUi);
        tap(c.at);
        if (c.expectCall) {
            // Compares the whole list, so a second handler or a repeated call fails too.
            EXPECT_EQ(probe().calls, std::vector<std::string>{c.expectCall});
        } else {
            EXPECT_TRUE(probe().calls.empty());
        }
    }
}

TEST_F(HitTestTest, ANestedCanvasThatOverridesSortingGoesAboveHigherCanvases) {
    loadTwoCanvases();
    // A popup inside the back canvas, sorted above the front one: it takes the tap on the top half.
    engine::GameObject* popup = scene->createObject("Popup", find("Back"), "RectTransform");
    auto& prt = dynamic_cast<engine::RectTransform&>(popup->transform());
    prt.setAnchorMin({0, 0});
    prt.setAnchorMax({1, 1});
    prt.setSizeDelta({0, 0});
    auto* c = popup->AddComponent<engine::Canvas>();
    popup->AddComponent<engine::Image>();
    // Without overrideSorting the nested canvas keeps its place within Back, which sorts at 0
    // under Front's 5. Once overriding, its own 10 counts against Front directly.
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), find("Front/TopPanel")->GetComponent<engine::Graphic>());
    c->overrideSorting = true;
    c->sortingOrder = 10;
    EXPECT_EQ(engine::ui::HitTest(*scene, kTop), popup->GetComponent<engine::Graphic>());
    engine::render::UiDrawList list;
    engine::ui::BuildDrawList(*scene, list);
    ASSERT_FALSE(list.batches.empty());
    // Drawn last: its quad is the last one in the list.
    auto& last = list.vertices.back();
    // The popup fills the 540x1170 screen, so the quad's closing vertex, its top left corner, is
    // at (0, 1170).
    EXPECT_NEAR(last.x, 0, 0.01f);
    EXPECT_NEAR(last.y, 1170, 0.01f);
}

TEST_F(HitTestTest, LaterSiblingsAreOnTopAndMasksClipTaps) {
    // In pixels the box spans x 170 to 370, Wide 20 to 520 and Small 245 to 295. The taps at 270,
    // 350 and 470 thus hit both buttons, Wide alone, and the part of Wide outside the box.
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
    // Two entries for three taps: the clipped one ran no handler, and the order shows which button
    // took which tap.
    EXPECT_EQ(get<UiProbe>("Game").calls, (std::vector<std::string>{"onOther", "onTapped"}));
    EXPECT_EQ(engine::ui::HitTest(*scene, {270 + 200, 585}), nullptr);
}

}  // namespace
