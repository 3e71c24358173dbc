/*
 * Runs slotPlanner::plan on empty boards of many sizes and passes the results to
 * slotPlanner::isValid. Random seeds are fixed per board, so a failing level and seed can be
 * replayed. Further cases cover boards with no spare slot, the fallback and a board with too few
 * slots.
 */
#include "puzzle/slotPlanner.h"

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "puzzle/Level.h"

namespace {

using Board = std::vector<std::vector<int>>;

Board emptyBoard(int branches, int slots) {
    return Board(size_t(branches), std::vector<int>(size_t(slots), slotPlanner::kFree));
}

// k kinds drawn once and repeated three times, as the generator lists them.
std::vector<int> kindList(int k) {
    std::vector<int> out;
    for (int copy = 0; copy < 3; ++copy)
        for (int i = 0; i < k; ++i) out.push_back(i);
    return out;
}

TEST(SlotPlanner, EveryGeneratedBoardSizePlacesEveryBirdOverManySeeds) {
    for (int level : {3, 5, 10, 15, 20, 25, 30, 95}) {
        int k = Level::kindCount(level), b = Level::branchCount(level);
        for (uint64_t seed = 0; seed < 500; ++seed) {
            engine::Random::seed(seed);
            Board board = emptyBoard(b, 3);
            auto kinds = kindList(k);
            auto plan = slotPlanner::plan(board, kinds);
            ASSERT_TRUE(slotPlanner::isValid(board, kinds, plan)) << "level " << level << " seed " << seed;
        }
    }
}

TEST(SlotPlanner, TightBoardsRedrawUntilEveryBirdFits) {
    // No spare branch: the random draw often strands a bird, the plan is drawn again.
    int redrawn = 0;
    for (int k = 3; k <= 9; ++k)
        for (uint64_t seed = 0; seed < 300; ++seed) {
            engine::Random::seed(seed);
            // k branches of 3 slots hold exactly the 3k birds, so a valid plan has to fill the
            // whole board.
            Board board = emptyBoard(k, 3);
            auto kinds = kindList(k);
            auto plan = slotPlanner::plan(board, kinds);
            ASSERT_TRUE(slotPlanner::isValid(board, kinds, plan)) << "k " << k << " seed " << seed;
            if (plan.attempts > 1) ++redrawn;
        }
    // Without at least one redraw among these boards, the loop above would say nothing about
    // retrying.
    EXPECT_GT(redrawn, 0);
}

TEST(SlotPlanner, FallbackIsDeterministicAndValid) {
    struct Case {
        int branches, slots, kinds;
    } cases[] = {{4, 3, 3}, {10, 3, 9}, {9, 3, 9}, {3, 3, 3}, {5, 4, 4}, {2, 6, 4}};
    for (auto& c : cases) {
        Board board = emptyBoard(c.branches, c.slots);
        auto kinds = kindList(c.kinds);
        // A limit of 0 attempts leads straight to the fallback. The generator is not reseeded
        // between the two calls, so equal placements show that the result does not depend on its
        // state.
        auto a = slotPlanner::plan(board, kinds, 0);
        auto b = slotPlanner::plan(board, kinds, 0);
        EXPECT_TRUE(a.fallback);
        EXPECT_TRUE(slotPlanner::isValid(board, kinds, a)) << c.branches << "x" << c.slots;
        for (size_t i = 0; i < kinds.size(); ++i) {
            EXPECT_EQ(a.placements[i].branch, b.placements[i].branch);
            EXPECT_EQ(a.placements[i].slot, b.placements[i].slot);
        }
    }
}

TEST(SlotPlanner, FirstBirdGoesToABackSlotAndBirdsFillFromTheBack) {
    engine::Random::seed(3);
    Board board = emptyBoard(4, 3);
    auto kinds = kindList(3);
    auto plan = slotPlanner::plan(board, kinds);
    // Slot 2 is the highest index on a three-slot branch, which is its back.
    EXPECT_EQ(plan.placements.front().slot, 2);
    EXPECT_TRUE(slotPlanner::isValid(board, kinds, plan));
}

TEST(SlotPlanner, BoardTooSmallLeavesTheRestUnplaced) {
    Board board = emptyBoard(2, 3);
    auto kinds = kindList(3);  // nine birds for six slots
    auto plan = slotPlanner::plan(board, kinds);
    // Birds without a slot keep their entry, marked with branch -1, so placements still line up
    // with kinds by index. With nine birds and six slots at least three entries stay at -1.
    ASSERT_EQ(plan.placements.size(), kinds.size());
    int placed = 0;
    for (auto& p : plan.placements) placed += p.branch >= 0;
    EXPECT_LE(placed, 6);
    EXPECT_EQ(plan.placements.back().branch, -1);
}

}  // namespace
