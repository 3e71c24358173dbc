/*
 * Checks how branches order, link and fill their slots, how a level's size grows, and how the
 * loaded board is numbered, stocked and placed. The BoardModel tests need no scene file: they
 * assemble a branch by hand or call Level's static functions. The BoardScene tests load the real
 * board first, and those that read the active level must also start one before touching it.
 */
#include <algorithm>
#include <set>

#include "PuzzleFixture.h"
#include "puzzle/inventoryManager.h"

namespace {

using engine::GameObject;

// A loose branch with slots authored out of order, for the slot queries.
struct LooseBranch {
    engine::Scene scene;
    Branch* branch = nullptr;
    // Finds a slot by its index whatever its place in branch->slots, so tests can check that list
    // without relying on its order.
    std::vector<landingSlot*> byIndex;
    Bird* birds[4] = {};

    // The order must hold each number from 0 to its size less one once, since an index is used
    // directly as a position in byIndex.
    explicit LooseBranch(std::vector<int> authoredOrder) {
        scene.beginBuild();
        GameObject* b = scene.createObject("Branch");
        branch = b->AddComponent<Branch>();
        byIndex.resize(authoredOrder.size());
        for (int idx : authoredOrder) {
            GameObject* s = scene.createObject("Slot" + std::to_string(idx), b);
            auto* slot = s->AddComponent<landingSlot>();
            slot->index = idx;
            // Slots are added in authored order and nothing here sorts them or links them to the
            // branch; the tests expect both once the build has ended.
            branch->slots.push_back(slot);
            byIndex[size_t(idx)] = slot;
        }
        for (int i = 0; i < 4; ++i)
            birds[i] = scene.createObject("Bird" + std::to_string(i))->AddComponent<Bird>();
        scene.endBuild();
    }
    void fill(std::initializer_list<int> indices) {
        int n = 0;
        for (int i : indices) byIndex[size_t(i)]->setBird(birds[n++]);
    }
};

TEST(BoardModel, SlotsAreSortedAndLinkedToTheirBranch) {
    LooseBranch lb({2, 0, 1});
    ASSERT_EQ(lb.branch->slots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lb.branch->slots[size_t(i)]->index, i);
        EXPECT_EQ(lb.branch->slots[size_t(i)]->getBranch(), lb.branch);
    }
    // Slot 0 is the front: next leads towards lower indices and previous towards higher ones, so
    // slot 1 has 0 as next and 2 as previous. Both ends give null.
    EXPECT_EQ(lb.byIndex[0]->nextSlot(), nullptr);
    EXPECT_EQ(lb.byIndex[2]->previousSlot(), nullptr);
    EXPECT_EQ(lb.byIndex[1]->nextSlot(), lb.byIndex[0]);
    EXPECT_EQ(lb.byIndex[1]->previousSlot(), lb.byIndex[2]);
    EXPECT_TRUE(lb.byIndex[1]->isMiddleSlot());
}

TEST(BoardModel, BestFreeSlotIsTheFreeSlotFurthestBack) {
    struct Case {
        std::vector<int> full;
        // Index of the expected slot, the highest one still free. With slot 0 full, 1 and 2 are
        // free and 2 wins.
        int best;  // -1: none
    } cases[] = {{{}, 2}, {{2}, 1}, {{1, 2}, 0}, {{0, 1, 2}, -1}, {{0}, 2}};
    for (auto& c : cases) {
        LooseBranch lb({0, 1, 2});
        int n = 0;
        for (int i : c.full) lb.byIndex[size_t(i)]->setBird(lb.birds[n++]);
        landingSlot* best = lb.branch->getBestFreeSlot();
        if (c.best < 0)
            EXPECT_EQ(best, nullptr);
        else
            EXPECT_EQ(best, lb.byIndex[size_t(c.best)]);
        EXPECT_EQ(lb.branch->getFullSlots().size(), c.full.size());
        EXPECT_EQ(lb.branch->getFreeSlots().size(), 3 - c.full.size());
    }
}

TEST(BoardModel, BirdsOnBranchAreFrontFirstAndNullBirdIsRefused) {
    LooseBranch lb({0, 1, 2});
    // The back slot is filled first, yet its bird is expected last: the result follows slot order,
    // not order of arrival.
    lb.byIndex[2]->setBird(lb.birds[0]);
    lb.byIndex[1]->setBird(lb.birds[1]);
    lb.byIndex[0]->setBird(nullptr);
    EXPECT_FALSE(lb.byIndex[0]->isFull());
    auto on = lb.branch->getBirdsOnBranch();
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0], lb.birds[1]);
    EXPECT_EQ(on[1], lb.birds[0]);
}

TEST(BoardModel, SizeOfAGeneratedLevelByStoredLevel) {
    // The levels sit on both sides of a step: 9 gives 4 kinds and 10 gives 5, 29 gives 8 and 30
    // gives 9. From 30 on the count stays at 9, even at level 1000. Each row has one branch more
    // than kinds.
    struct Case {
        int level, kinds, branches;
    } cases[] = {{3, 3, 4},  {4, 3, 4},  {5, 4, 5},  {9, 4, 5},   {10, 5, 6},  {15, 6, 7},
                 {20, 7, 8}, {25, 8, 9}, {29, 8, 9}, {30, 9, 10}, {31, 9, 10}, {1000, 9, 10}};
    for (auto& c : cases) {
        EXPECT_EQ(Level::kindCount(c.level), c.kinds) << c.level;
        EXPECT_EQ(Level::branchCount(c.level), c.branches) << c.level;
    }
}

class BoardScene : public PuzzleFixture {};

TEST_F(BoardScene, NineKindsWithDistinctKeysAndBranchesNumberedAcrossBothTrees) {
    loadBoard();
    auto* inv = inventoryManager::Instance();
    ASSERT_NE(inv, nullptr);
    std::set<std::string> keys;
    for (auto& b : inv->allBirds) keys.insert(b->m_name);
    // A set drops repeats, so two birds sharing a key would bring the count below nine.
    EXPECT_EQ(keys.size(), 9u);

    std::set<int> indices;
    auto* left = gm->leftTreeBase.get();
    auto* right = gm->rightTreeBase.get();
    for (auto& b : left->branches) {
        EXPECT_EQ(b->branchIndex % 2, 0);
        EXPECT_EQ(b->m_side, Branch::side::left);
        indices.insert(b->branchIndex);
    }
    for (auto& b : right->branches) {
        EXPECT_EQ(b->branchIndex % 2, 1);
        EXPECT_EQ(b->m_side, Branch::side::right);
        indices.insert(b->branchIndex);
    }
    // Left branches are even and right ones odd. Twelve different numbers ending at 11 mean that
    // the two trees share no number.
    EXPECT_EQ(indices.size(), 12u);
    EXPECT_EQ(*indices.rbegin(), 11);
}

TEST_F(BoardScene, DrawnKindsAreDistinctAndRepeatedThreeTimes) {
    loadBoard();
    start(12);
    auto kinds = gm->activeLevel->getBirds();
    ASSERT_EQ(kinds.size(), 15u);
    // Level 12 draws five kinds, and the 15 entries are that group three times over: entry 0
    // returns at 5 and 10.
    std::set<Bird*> distinct(kinds.begin(), kinds.begin() + 5);
    EXPECT_EQ(distinct.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(kinds[i], kinds[i + 5]);
        EXPECT_EQ(kinds[i], kinds[i + 10]);
    }
    // Asking for more kinds than exist gives the nine there are, without repeats to make up the
    // number.
    EXPECT_EQ(inventoryManager::Instance()->getBirds(20).size(), 9u);
    EXPECT_TRUE(inventoryManager::Instance()->getBirds(0).empty());
}

TEST_F(BoardScene, TreeHeightsFollowTheScreenShapeAndBranchCount) {
    // On the tall 1080x2340 screen the height is the same for 4 and 10 branches. On the squarer
    // 1536x2048 one, 9 or more lower the trees to 15.2 while 8 leave them at 21.6.
    struct Case {
        int width, height, branches;
        float y;
    } cases[] = {{1080, 2340, 10, 21.6f},
                 {1080, 2340, 4, 21.6f},
                 {1536, 2048, 9, 15.2f},
                 {1536, 2048, 10, 15.2f},
                 {1536, 2048, 8, 21.6f}};
    loadBoard();
    start(30);
    for (auto& c : cases) {
        engine::Screen::width = c.width;
        engine::Screen::height = c.height;
        // The same level is placed again for each case, and the last returns from 15.2 to 21.6, so
        // the height must be set outright and not shifted from the previous one.
        gm->activeLevel->setTreePositions(c.branches);
        EXPECT_FLOAT_EQ(gm->activeLeftTree->transform().position().y, c.y) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(gm->activeRightTree->transform().position().y, c.y);
    }
}

}  // namespace
