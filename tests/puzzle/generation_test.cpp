/*
 * Builds the puzzle board through PuzzleFixture, starts levels and checks the board that results.
 * Generated levels are replayed under fixed seeds and inspected slot by slot, while levels 0 to 2
 * are checked for totals and for having no finished row. Between levels the tests call ClearLevel
 * and then tick once before start, so the old board is gone before the next is counted. The
 * remaining tests cover where birds spawn and how tree clones are replaced.
 */
#include <algorithm>
#include <set>

#include "PuzzleFixture.h"

namespace {

class Generation : public PuzzleFixture {};

TEST_F(Generation, EveryGeneratedLevelPlacesEveryBirdUnderTheRules) {
    struct Case {
        // Birds come in threes, branches are one more than the number of threes, and time is 7 per
        // bird: level 7 has 12 birds, 12 / 3 + 1 = 5 branches and 12 * 7 = 84. Levels 30 and 77
        // expect the same board.
        int level, birds, branches, time;
    } cases[] = {{3, 9, 4, 63},    {4, 9, 4, 63},    {7, 12, 5, 84},    {12, 15, 6, 105}, {17, 18, 7, 126},
                 {22, 21, 8, 147}, {29, 24, 9, 168}, {30, 27, 10, 189}, {77, 27, 10, 189}};
    loadBoard();
    for (auto& c : cases)
        for (uint64_t seed = 0; seed < 12; ++seed) {
            engine::Random::seed(seed);
            gm->ClearLevel();
            tick();
            start(c.level);
            SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(seed));
            ASSERT_EQ(int(gm->birds.size()), c.birds);
            EXPECT_EQ(gm->time, c.time);
            ASSERT_EQ(int(gm->branches.size()), c.branches);
            for (auto& b : gm->branches) {
                EXPECT_LT(b->branchIndex, c.branches);
                EXPECT_TRUE(b->gameObject().activeInHierarchy());
            }
            std::set<landingSlot*> taken;
            for (auto& bird : gm->birds) {
                ASSERT_TRUE(bird->activeSlot);
                EXPECT_EQ(bird->activeSlot->getActiveBird(), bird.get());
                // The insert reports false for a slot already in the set, so two birds sharing one
                // slot fail here.
                EXPECT_TRUE(taken.insert(bird->activeSlot.get()).second);
            }
            for (auto& b : gm->branches) {
                // Slots are walked from index 0, and after the first bird no empty slot may
                // follow: empty, A, B passes, while A, empty, B fails at index 1.
                bool seen = false;
                for (size_t i = 0; i < b->slots.size(); ++i) {
                    Bird* here = b->slots[i]->getActiveBird();
                    if (here) {
                        seen = true;
                    } else {
                        EXPECT_FALSE(seen) << "gap on branch " << b->branchIndex;
                    }
                    if (i > 0 && here && b->slots[i - 1]->getActiveBird()) {
                        EXPECT_NE(here->m_name, b->slots[i - 1]->getActiveBird()->m_name)
                            << "branch " << b->branchIndex;
                    }
                }
            }
        }
}

TEST_F(Generation, HandMadeLevelsUseTheirAuthoredSlots) {
    struct Case {
        int level, birds, branches;
    } cases[] = {{0, 6, 3}, {1, 6, 4}, {2, 9, 4}};
    loadBoard();
    for (auto& c : cases) {
        gm->ClearLevel();
        tick();
        start(c.level);
        EXPECT_EQ(int(gm->birds.size()), c.birds) << c.level;
        EXPECT_EQ(gm->time, 7 * c.birds);
        EXPECT_EQ(int(gm->branches.size()), c.branches);
        for (auto& bird : gm->birds) EXPECT_TRUE(bird->activeSlot) << c.level;
        // No row stands complete at the start.
        for (auto& b : gm->branches) {
            auto on = b->getBirdsOnBranch();
            bool row = on.size() == 3 && on[0]->m_name == on[1]->m_name && on[1]->m_name == on[2]->m_name;
            EXPECT_FALSE(row);
        }
    }
}

TEST_F(Generation, BirdsComeFromEverySpawnPlaceButTheLast) {
    loadBoard();
    start(30);
    auto last = gm->bornPlaces.back()->position();
    for (auto& bird : gm->birds)
        EXPECT_GT(engine::Vector3::Distance(bird->transform().position(), last), 1.0f);
}

TEST_F(Generation, SizeFollowsTheStoredLevelAndClonesReplaceTheBaseTrees) {
    loadBoard();
    start(3);
    engine::Ref<Tree> firstClone = gm->activeLeftTree;
    EXPECT_FALSE(gm->leftTreeBase->gameObject().activeSelf());
    EXPECT_NE(firstClone.get(), gm->leftTreeBase.get());
    gm->clearSceneAndPlay();
    tick();
    // The reference tests false once its tree is destroyed, which needs the tick above.
    EXPECT_FALSE(firstClone);  // destroyed with the board
    EXPECT_TRUE(gm->activeLeftTree);
    EXPECT_EQ(engine::FindObjectsOfType<Tree>().size(), 2u);
}

}  // namespace
