/*
 * Checks the order kept by customStack and how the time between completed rows turns into points.
 * The combo tests call correctRow directly on a started level and advance the clock between calls,
 * so no birds have to be moved.
 */
#include "puzzle/combo_manager.h"

#include "PuzzleFixture.h"
#include "puzzle/customStack.h"

namespace {

TEST(CustomStack, PushPopAndCopyKeepOrder) {
    // The last element of the vector becomes the top, so 3 pushed onto {1, 2} comes off first,
    // then 2, then 1.
    customStack<int> s(std::vector<int>{1, 2});
    s.Push(3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.Pop(), 3);
    EXPECT_EQ(s.Pop(), 2);
    EXPECT_EQ(s.Pop(), 1);
    EXPECT_TRUE(s.empty());
}

class Combo : public PuzzleFixture {};

TEST_F(Combo, ChainsOfRowsScoreByTheirLength) {
    struct Case {
        std::vector<float> rowTimes;
        std::vector<int> points;
    } cases[] = {
        {{0}, {0}},
        {{0, 5, 10}, {0, 600, 1350}},
        {{0, 5.29f}, {0, 600}},
        {{0, 5.31f}, {0, 0}},  // 5.3 s or more apart: no chain
        {{0, 5, 10.5f}, {0, 600, 0}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 600, 1350, 2400, 3750, 5400, 7350, 9600, 12150}},
    };
    loadBoard();
    start(1);
    for (auto& c : cases) {
        // No time passes between cases, so without the reset the first row would follow the
        // previous case's last row at once and could join its chain.
        combo_manager::Instance()->resetCombo();
        gm->activeScore = 0;
        for (size_t i = 0; i < c.rowTimes.size(); ++i) {
            // One long frame covers the whole gap to the previous row.
            if (i > 0) tick(c.rowTimes[i] - c.rowTimes[i - 1]);
            int before = gm->activeScore;
            gm->correctRow(nullptr);
            EXPECT_EQ(gm->activeScore - before, c.points[i]) << "row " << i;
        }
    }
}

TEST_F(Combo, NineChainedRowsScore42600) {
    loadBoard();
    start(1);
    combo_manager::Instance()->resetCombo();
    gm->activeScore = 0;
    for (int i = 0; i < 9; ++i) {
        gm->correctRow(nullptr);
        run(5);
    }
    // The nth row of a chain earns 150 x n x n from the second on, as in 600, 1350, 2400; the
    // squares of 2 to 9 add up to 284, and 150 x 284 = 42600.
    EXPECT_EQ(gm->activeScore, 42600);
}

TEST_F(Combo, ReleasedBirdsAddNoPoints) {
    loadBoard();
    start(1);
    gm->addReleasedBird(gm->birds[0].get());
    // Adding the same bird twice must leave one entry.
    gm->addReleasedBird(gm->birds[0].get());
    EXPECT_EQ(gm->releasedBirds.size(), 1u);
    EXPECT_EQ(gm->activeScore, 0);
}

}  // namespace
