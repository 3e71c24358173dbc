/*
 * Checks where rectangles end up on the screen and that points convert back from the screen into
 * their local space. One layout scene serves all the tests, with rectangles pinned to a corner,
 * stretched between anchors, centred, and nested in another. Anchored values are in canvas units,
 * and the canvas scale turns them into the screen pixels that world positions use on an overlay
 * canvas. After changes to the screen, the scaler or a transform, UpdateLayout has to run before
 * the new places are read. The last test also goes through a camera, using a rectangle that stands
 * outside any canvas.
 */
#include <cmath>

#include "UiFixture.h"
#include "platform/math/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

using engine::Vector2;
using nlohmann::json;

namespace {

class RectTransformTest : public UiFixture {
  protected:
    // The anchored position places the pivot relative to the anchors. For "TopRight" both are the
    // upper right corner, so -20, -30 moves that corner inward. "Stretch" has separate anchors, so
    // its negative size means margins: 20 units of width lost as 10 on each side, 40 of height as
    // 20 at each end.
    void loadLayoutScene() {
        load(json::array(
            {canvas("Canvas",
                    {rectObject("TopRight",
                                {{"anchorMin", {1, 1}},
                                 {"anchorMax", {1, 1}},
                                 {"pivot", {1, 1}},
                                 {"anchoredPosition", {-20, -30}},
                                 {"sizeDelta", {200, 100}}},
                                json::array(),
                                {rectObject("Child", {{"anchorMin", {0, 0}},
                                                      {"anchorMax", {0, 0}},
                                                      {"pivot", {0, 0}},
                                                      {"anchoredPosition", {5, 5}},
                                                      {"sizeDelta", {50, 50}}})}),
                     rectObject("Stretch",
                                {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0.5}}, {"sizeDelta", {-20, -40}}}),
                     rectObject("Centered", {{"anchoredPosition", {0, 100}}, {"sizeDelta", {300, 80}}})})}));
    }
    // Corner 0 is the lower left and corner 2 the upper right, so these two are enough to describe
    // a rectangle that is not turned.
    Vector2 minCorner(const std::string& path) {
        engine::Vector3 c[4];
        rect(path).GetWorldCorners(c);
        return {c[0].x, c[0].y};
    }
    Vector2 maxCorner(const std::string& path) {
        engine::Vector3 c[4];
        rect(path).GetWorldCorners(c);
        return {c[2].x, c[2].y};
    }
};

TEST_F(RectTransformTest, AnchorsPivotAndScalerPlaceRectanglesInScreenPixels) {
    struct Case {
        int w, h;
        float match;
        float scale;  // expected screen pixels per canvas unit
    };
    // The expected scales follow from a 1080 by 1920 reference. Match 0 uses the width, 540 / 1080
    // = 0.5, and match 1 the height. At 0.5 the two ratios are combined as a geometric mean:
    // widths give 1, heights 1.21875, and the root of their product is about 1.104.
    const Case cases[] = {
        {540, 1170, 0, 0.5f},
        {1080, 2340, 0, 1.0f},
        {540, 1170, 1, 1170.0f / 1920.0f},
        {1080, 2340, 0.5f, std::sqrt(2340.0f / 1920.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        setScreen(c.w, c.h);
        loadLayoutScene();
        // Set at run time, as the game does for wide screens.
        get<engine::CanvasScaler>("Canvas").matchWidthOrHeight = c.match;
        // The match value was changed after loading, so the layout has to be worked out again
        // before anything is measured.
        engine::ui::UpdateLayout(*scene);
        const float s = c.scale, W = float(c.w), H = float(c.h);
        EXPECT_NEAR(get<engine::Canvas>("Canvas").scaleFactor(), s, 1e-4f);
        expectNear(rect("Canvas").rect().size(), {W / s, H / s}, 0.05f);

        expectNear(maxCorner("Canvas/TopRight"), {W - 20 * s, H - 30 * s});
        // The far corner adds the size to the margin: 20 + 200 = 220 units from the right and 30 +
        // 100 = 130 from the top.
        expectNear(minCorner("Canvas/TopRight"), {W - 220 * s, H - 130 * s});
        // The child starts 5 units inside its parent's lower left corner, so 220 - 5 = 215 and 130
        // - 5 = 125. Its size of 50 then gives 165 and 75 for the opposite corner.
        expectNear(minCorner("Canvas/TopRight/Child"), {W - 215 * s, H - 125 * s});
        expectNear(maxCorner("Canvas/TopRight/Child"), {W - 165 * s, H - 75 * s});

        expectNear(minCorner("Canvas/Stretch"), {10 * s, 20 * s});
        expectNear(maxCorner("Canvas/Stretch"), {W - 10 * s, H / 2 - 20 * s});
        expectNear(rect("Canvas/Stretch").rect().size(), {W / s - 20, H / s / 2 - 40}, 0.05f);

        expectNear(engine::ui::ScreenCenter(*find("Canvas/Centered")), {W / 2, H / 2 + 100 * s});
    }
}

// Offsets are the distances from the anchors to the rectangle's edges. Setting one edge must leave
// the opposite edge alone, so the size and the anchored position both have to adjust.
TEST_F(RectTransformTest, OffsetsAndSizeKeepTheAnchorsAndThePivot) {
    loadLayoutScene();
    auto& rt = rect("Canvas/Stretch");
    expectNear(rt.offsetMin(), {10, 20});
    expectNear(rt.offsetMax(), {-10, -20});
    rt.setOffsetMin({30, 40});
    expectNear(rt.offsetMin(), {30, 40});
    expectNear(rt.offsetMax(), {-10, -20});
    // The lower left edges moved in by 20 units each way, which takes the size from -20, -40 to
    // -40, -60.
    expectNear(rt.sizeDelta(), {-40, -60});

    // Growing around the pivot: the pivot stays where it is on the screen.
    auto& c = rect("Canvas/Centered");
    engine::ui::UpdateLayout(*scene);
    Vector2 pivotBefore = engine::ui::ScreenCenter(*find("Canvas/Centered"));
    // The growth is 200 by 120. With the pivot in the middle, each side takes half: the lower
    // offset goes down by 100, 60 and the upper one goes up by as much.
    Vector2 d = Vector2{500, 200} - c.rect().size();
    c.setOffsetMin(c.offsetMin() - Vector2{d.x * c.pivot().x, d.y * c.pivot().y});
    c.setOffsetMax(c.offsetMax() + Vector2{d.x * (1 - c.pivot().x), d.y * (1 - c.pivot().y)});
    // The new size can be read straight after the setters, before the layout runs again.
    expectNear(c.rect().size(), {500, 200});
    engine::ui::UpdateLayout(*scene);
    expectNear(engine::ui::ScreenCenter(*find("Canvas/Centered")), pivotBefore);

    c.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 120);
    EXPECT_NEAR(c.rect().width, 120, 1e-3f);
}

// Code that moves a rectangle by its world position must not have the move undone by the next
// layout, so the move is turned into an anchored position.
TEST_F(RectTransformTest, MovesThroughThePlainTransformApiBecomeTheAnchoredPosition) {
    loadLayoutScene();
    auto& rt = rect("Canvas/Centered");
    engine::Vector3 world = rt.position();
    rt.setPosition(world + engine::Vector3{50, -25, 0});  // screen pixels; the canvas scale is 0.5
    // Pixels divided by the scale of 0.5 give units: 50 becomes 100 across, and -25 becomes -50,
    // taken from the 100 the rectangle started with.
    expectNear(rt.anchoredPosition(), {100, 50});
    engine::ui::UpdateLayout(*scene);
    EXPECT_NEAR(rt.position().x, world.x + 50, 1e-3f);
    EXPECT_NEAR(rt.position().y, world.y - 25, 1e-3f);
    // A later layout keeps the place when the screen changes; it is the anchored position that holds.
    setScreen(1080, 2340);
    engine::ui::UpdateLayout(*scene);
    // The scale is now 1, so the same 100, 50 units are that many pixels from the new centre.
    expectNear(engine::ui::ScreenCenter(*find("Canvas/Centered")), {540 + 100, 1170 + 50});

    // Moved under another parent keeping its place on the screen, then laid out again.
    Vector2 before = engine::ui::ScreenCenter(*find("Canvas/Centered"));
    // Keeping the place under a new parent means finding a new anchored position against that
    // parent's anchors. With the old one, the next layout would make the rectangle jump.
    rt.SetParent(&rect("Canvas/TopRight"), true);
    engine::ui::UpdateLayout(*scene);
    expectNear(engine::ui::ScreenCenter(*find("Canvas/TopRight/Centered")), before);
}

TEST_F(RectTransformTest, ScreenPointsConvertIntoLocalSpaceWithAndWithoutCamera) {
    loadLayoutScene();
    auto& tr = rect("Canvas/TopRight");
    // Overlay canvas, no camera: the screen point of a local point converts back to it.
    Vector2 local;
    // Local points are measured from the pivot, the upper right corner here, so points inside the
    // rectangle have negative coordinates.
    engine::Vector3 p = tr.TransformPoint({-60, -40, 0});
    ASSERT_TRUE(
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(tr, {p.x, p.y}, nullptr, local));
    expectNear(local, {-60, -40}, 1e-3f);
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(tr, {p.x, p.y}));
    // The rectangle spans x 430 to 530 and y 1105 to 1155 on the screen, far from this point.
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(tr, {10, 10}));

    // A rectangle standing 10 units in front of a camera, through the camera.
    engine::GameObject* camObj = scene->createObject("Camera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    engine::GameObject* board = scene->createObject("Board", nullptr, "RectTransform");
    auto& brt = dynamic_cast<engine::RectTransform&>(board->transform());
    brt.setPosition({0, 0, 10});
    // One world unit is 100 local units at this scale, which is where the factor 100 in the cases
    // comes from.
    brt.setLocalScale({0.01f, 0.01f, 0.01f});
    // Half the height the camera sees at a distance of 10. Dividing by 360 instead of 180 halves
    // the angle while turning degrees into radians; the width then follows from the screen's
    // shape.
    const float halfH = 10 * std::tan(cam->fieldOfView * 3.14159265f / 360);
    const float halfW = halfH * 540.0f / 1170.0f;
    struct Case {
        Vector2 screen;
        Vector2 local;
    };
    // The middle of the screen meets the board's pivot, the right edge lies half the visible width
    // away, and the bottom edge half the visible height down.
    const Case cases[] = {
        {{270, 585}, {0, 0}}, {{540, 585}, {halfW * 100, 0}}, {{270, 0}, {0, -halfH * 100}}};
    for (auto& c : cases) {
        ASSERT_TRUE(
            engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(brt, c.screen, cam, local));
        expectNear(local, c.local, 0.05f);
    }
    // Turned edge-on to the camera, the plane cannot be hit.
    brt.setLocalEulerAngles({0, 90, 0});
    // The ray through the middle runs along the board's plane and has no single crossing point, so
    // the call must report failure instead of giving a position.
    EXPECT_FALSE(
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(brt, {270, 585}, cam, local));
}

}  // namespace
