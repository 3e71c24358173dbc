#include "UiFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using engine::Vector2;
using nlohmann::json;

namespace {

class DrawListTest : public UiFixture {
  public:
    engine::render::UiDrawList list;
    void build() { engine::ui::BuildDrawList(*scene, list); }
    // Screen bounds of the vertices of one batch.
    static void bounds(const engine::render::UiDrawList& l, const engine::render::UiBatch& b, Vector2& lo,
                       Vector2& hi) {
        lo = {1e9f, 1e9f};
        hi = {-1e9f, -1e9f};
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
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
    load(json::array({front, back}));
    build();
    ASSERT_EQ(list.batches.size(), 2u);
    const auto& panel = list.batches[0];
    const auto& badge = list.batches[1];
    EXPECT_EQ(panel.imageId, 0);  // plain colour
    EXPECT_GT(badge.imageId, 0);
    EXPECT_EQ(panel.indexCount, 6u);
    EXPECT_EQ(panel.scissor.width, -1);

    Vector2 lo, hi;
    bounds(list, panel, lo, hi);
    expectNear(lo, {270 - 100, 585 - 50});
    expectNear(hi, {270 + 100, 585 + 50});
    auto& pv = list.vertices[list.indices[panel.firstIndex]];
    EXPECT_EQ(pv.b, 255);
    EXPECT_EQ(pv.a, 128);  // the group's alpha
    bounds(list, badge, lo, hi);
    expectNear(lo, {5, 10});
    expectNear(hi, {55, 40});
    // The first row of the sprite is at the top of the quad.
    for (uint32_t i = badge.firstIndex; i < badge.firstIndex + 6; ++i) {
        auto& v = list.vertices[list.indices[i]];
        EXPECT_FLOAT_EQ(v.v, v.y > 20 ? 0.0f : 1.0f);
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 128);
    }
}

TEST_F(DrawListTest, SlicedImagesShadowsAndMasks) {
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
    EXPECT_EQ(text.indexCount, 5u * 2 * 6);  // two glyphs, four outline copies each before them
    EXPECT_EQ(text.scissor, (engine::render::ScissorRect{120, 485, 300, 200}));
    EXPECT_EQ(list.vertices[list.indices[text.firstIndex]].r, 0);  // outline first, black
}

TEST_F(DrawListTest, FilledAndAspectKeepingImagesCoverPartOfTheirRectangle) {
    struct Case {
        json image;
        Vector2 lo, hi;  // screen bounds of the quad; the rectangle is 200x100 pixels around (270, 585)
    };
    const Case cases[] = {
        {{{"imageType", "Filled"}, {"fillAmount", 0.25}}, {170, 535}, {220, 635}},
        {{{"imageType", "Filled"}, {"fillAmount", 0.25}, {"fillOrigin", 1}}, {320, 535}, {370, 635}},
        {{{"imageType", "Filled"}, {"fillMethod", "Vertical"}, {"fillAmount", 0.5}}, {170, 535}, {370, 585}},
        {{{"sprite", "ui/circle.png"}, {"preserveAspect", true}}, {220, 535}, {320, 635}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.dump());
        json image = c.image;
        image["type"] = "Image";
        load(json::array({canvas("Canvas", {rectObject("Bar", {{"sizeDelta", {400, 200}}}, {image})})}));
        build();
        ASSERT_EQ(list.batches.size(), 1u);
        Vector2 lo, hi;
        bounds(list, list.batches[0], lo, hi);
        expectNear(lo, c.lo);
        expectNear(hi, c.hi);
    }
    get<engine::Image>("Canvas/Bar").fillAmount = 0;
    get<engine::Image>("Canvas/Bar").type = engine::Image::Type::Filled;
    build();
    EXPECT_TRUE(list.batches.empty());
}

using TextTest = UiFixture;

TEST_F(TextTest, LayoutWrapsFitsAndFollowsMarkup) {
    auto label = [](const std::string& name, json fields, float w, float h) {
        fields["type"] = "Text";
        return UiFixture::rectObject(name, {{"sizeDelta", {w, h}}}, {fields});
    };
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
    EXPECT_EQ(get<engine::Text>("Canvas/Lines").lineCount(), 4);

    auto& fit = get<engine::Text>("Canvas/Fit");
    int applied = fit.appliedFontSize();
    EXPECT_GT(applied, 10);
    EXPECT_LT(applied, 80);
    EXPECT_LT(applied, 40);

    auto width = [&](const char* path) {
        auto& g = get<engine::Text>(path).glyphs();
        return g.empty() ? 0.0f : g.back().x1 - g.front().x0;
    };
    EXPECT_GT(width("Canvas/Bold"), width("Canvas/Plain"));
    EXPECT_EQ(get<engine::Text>("Canvas/Bold").glyphs().size(), 1u);
    EXPECT_EQ(get<engine::Text>("Canvas/Raw").glyphs().size(), 8u);  // the tags are shown

    auto& left = get<engine::Text>("Canvas/Left").glyphs();
    auto& right = get<engine::Text>("Canvas/Right").glyphs();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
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
    int before = t.layoutCount();
    for (int i = 0; i < 5; ++i) engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before);
    t.text = "130";
    engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before + 1);
    rect("Canvas/Score").setSizeDelta({400, 100});
    engine::ui::BuildDrawList(*scene, list);
    EXPECT_EQ(t.layoutCount(), before + 2);
}

}  // namespace
