/*
 * Checks how a fixed-shape game is scaled into a window and how window points map back to game
 * coordinates. The first suite compares whole rectangles from FitRect::fit; the second takes one
 * such rectangle and sends points through toGame, including points on the side bars.
 */
#include "app/WindowFit.h"

#include <gtest/gtest.h>

struct FitCase {
    const char* name;
    int gameW, gameH, drawW, drawH;
    FitRect expected;
};

class FitRectPlacement : public testing::TestWithParam<FitCase> {};

TEST_P(FitRectPlacement, KeepsTheGameShapeCentredBetweenBars) {
    const FitCase& c = GetParam();
    FitRect r = FitRect::fit(c.gameW, c.gameH, c.drawW, c.drawH);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
}

// The tighter side sets the scale, sizes round to nearest and offsets drop the half pixel.
// Landscape: 800 * 540 / 1170 = 369.2 gives 369 wide, and (1200 - 369) / 2 = 415.5 gives x = 415.
// Tablet: 472.6 rounds up to 473. A 0x0 window still yields a 1x1 rectangle.
INSTANTIATE_TEST_SUITE_P(Windows, FitRectPlacement,
                         testing::Values(FitCase{"SameSize", 540, 1170, 540, 1170, {0, 0, 540, 1170}},
                                         FitCase{"Landscape", 540, 1170, 1200, 800, {415, 0, 369, 800}},
                                         FitCase{"Tablet", 540, 1170, 768, 1024, {147, 0, 473, 1024}},
                                         FitCase{"Taller", 540, 1170, 540, 1500, {0, 165, 540, 1170}},
                                         FitCase{"Strip", 540, 1170, 2000, 300, {931, 0, 138, 300}},
                                         FitCase{"Doubled", 540, 1170, 1080, 2340, {0, 0, 1080, 2340}},
                                         FitCase{"Collapsed", 540, 1170, 0, 0, {0, 0, 1, 1}}),
                         [](const testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

struct PointCase {
    const char* name;
    float dx, dy;
    bool inside;
    engine::Vector2 game;
};

class FitRectPointer : public testing::TestWithParam<PointCase> {};

// A 540x1170 game in a 1200x800 window: shown 369x800 from x = 415.
TEST_P(FitRectPointer, MapsWindowPointsIntoTheGame) {
    const PointCase& c = GetParam();
    FitRect r = FitRect::fit(540, 1170, 1200, 800);
    engine::Vector2 p;
    // The point is filled in even when the result is false, so the checks below also cover the
    // clamped position.
    EXPECT_EQ(r.toGame(c.dx, c.dy, 540, 1170, p), c.inside);
    EXPECT_NEAR(p.x, c.game.x, 1.0f);
    EXPECT_NEAR(p.y, c.game.y, 1.0f);
}

// Window y runs down and game y runs up, so the top left corner maps to y = 1170. For x, (783 -
// 415) / 369 * 540 = 538.5.
INSTANTIATE_TEST_SUITE_P(Points, FitRectPointer,
                         testing::Values(PointCase{"TopLeftCorner", 415, 0, true, {0, 1170}},
                                         PointCase{"Centre", 599.5f, 400, true, {270, 585}},
                                         PointCase{"NearBottomRight", 783, 799, true, {538.5f, 1.5f}},
                                         PointCase{"LeftBarClampsToTheEdge", 100, 400, false, {0, 585}},
                                         PointCase{"RightBarClampsToTheEdge", 1100, 400, false, {539, 585}}),
                         [](const testing::TestParamInfo<PointCase>& i) {
                             return std::string(i.param.name);
                         });
