// Level generation, birds, taps, rows and the shuffle on the real board.
#include <algorithm>
#include <cmath>
#include <set>

#include "PuzzleFixture.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "puzzle/savedProgress.h"
#include "services/RemoteConfig.h"

namespace {

class Play : public PuzzleFixture {
  protected:
    // Level 1: Left0 yellow,skyblue (front to back reversed below), Right1 skyblue,yellow, Left2 yellow,
    // Right3 skyblue.
    void startLevel1() {
        loadBoard();
        start(1);
        settle();
    }
    // The foremost bird, the one a player can pick, or null on an empty branch. The branch itself
    // must exist.
    Bird* front(int branchIndex) {
        auto on = branch(branchIndex)->getBirdsOnBranch();
        return on.empty() ? nullptr : on.front();
    }
};

TEST_F(Play, BirdFlightSpeedLandingAndFirstFlightWithoutTurning) {
    loadBoard();
    start(1);
    Bird* b = gm->birds[0].get();
    // At speed 1 a single half-second frame must cover 0.5 units, which makes the distance easy to
    // check.
    b->speed = 1;
    engine::Vector3 before = b->transform().position();
    engine::Quaternion rot = b->transform().rotation();
    tick(0.5f);
    EXPECT_NEAR(engine::Vector3::Distance(before, b->transform().position()), 0.5f, 1e-3f);
    EXPECT_EQ(b->transform().rotation(), rot);
    EXPECT_EQ(b->activeState(), Bird::state::flying);
    // Put it just outside the landing distance, then just inside.
    b->speed = 0;
    b->transform().setPosition(b->getCorrectedSlotPosition() + engine::Vector3{0.11f, 0, 0});
    tick();
    EXPECT_EQ(b->activeState(), Bird::state::flying);
    b->transform().setPosition(b->getCorrectedSlotPosition() + engine::Vector3{0.09f, 0, 0});
    tick();
    EXPECT_EQ(b->activeState(), Bird::state::touchDown);
    EXPECT_TRUE(b->initialPlaced);
}

TEST_F(Play, LandedBirdEasesIntoItsBranchHeadingTheShortWay) {
    startLevel1();
    Bird* b = front(1);  // a right branch: heading 90
    b->transform().setEulerAngles({0, 300, 0});
    tick(0.1f);
    float y = b->transform().eulerAngles().y;
    // 20 % of the +150 gap: 300 + 30 = 330, not back through 180.
    EXPECT_NEAR(y, 330, 0.5f);
    tick(0.6f);  // a frame longer than half a second snaps the heading
    EXPECT_NEAR(engine::Mathf::DeltaAngle(b->transform().eulerAngles().y, 90), 0, 0.01f);

    // Eased at the frame rate, it comes to rest in a few seconds and then stays exactly as it is.
    b->transform().setEulerAngles({0, 300, 0});
    // Closing a fifth of the gap in 0.1 s means a fifteenth per frame here, which after 150 frames
    // would still leave about 0.005 degrees of the 150. The exact comparison below therefore needs
    // the easing to end, not just to get close.
    for (int i = 0; i < 150; ++i) tick(1.0f / 30);
    engine::Quaternion rest = b->transform().rotation();
    tick(1.0f / 30);
    engine::Quaternion next = b->transform().rotation();
    EXPECT_TRUE(rest.x == next.x && rest.y == next.y && rest.z == next.z && rest.w == next.w);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(b->transform().eulerAngles().y, 90), 0, 0.01f);
}

TEST_F(Play, LandedBirdsStayOnTheirSlotsWhenTheTreesMoveToTheTallLayout) {
    // Set before the board loads, replacing the narrow screen from SetUp, so that the trees are
    // laid out for this size from the start.
    engine::Screen::width = 1536;
    engine::Screen::height = 2048;
    loadBoard();
    start(20);
    settle();
    float before = gm->activeLeftTree->transform().position().y;
    gm->activeLevel->setTreePositions(9);  // the extra branch's ninth
    ASSERT_LT(gm->activeLeftTree->transform().position().y, before - 6);
    // Landed birds follow their slots in the frame update, so one tick has to pass before their
    // positions are compared.
    tick();
    int landed = 0;
    for (auto& b : gm->birds) {
        if (!b || b->activeState() != Bird::state::touchDown) continue;
        EXPECT_LT(b->getDistanceToActiveSlot(), 0.01f) << b->gameObject().path();
        ++landed;
    }
    // Level 20 has 21 birds; the count makes sure the loop above did not skip them all.
    EXPECT_EQ(landed, 21);
    // A tap where a branch's front bird stands picks that bird.
    for (int i = 0; i < 8; ++i) {
        Bird* bird = branch(i)->getBirdsOnBranch().empty() ? nullptr : branch(i)->getBirdsOnBranch().front();
        if (!bird) continue;
        // Aims at the slot, not at the bird, so a bird left behind at the old height would be
        // missed.
        tapAt(bird->getActiveSlot()->transform().position() + engine::Vector3{0, 1.1f, 0});
        ASSERT_EQ(tapManager::Instance()->selectedBirds.size(), 1u) << "branch " << i;
        EXPECT_EQ(tapManager::Instance()->selectedBirds[0].get(), bird) << "branch " << i;
        tap(bird);  // let go again
    }
}

TEST_F(Play, PickingOnlyTheFrontBirdAndHintsUpToLevelSix) {
    struct Case {
        int stored;
        bool hint;
    } cases[] = {{1, true}, {6, true}, {7, false}};
    for (auto& c : cases) {
        startLevel1();
        // Changed after the level 1 board is up, so the cases share the same birds and differ just
        // in the stored level that decides about the hint.
        store.SetInt("activeLevel", c.stored);
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
        // Slot 2 is the back one and the skyblue bird on slot 1 stands in its way, which is why
        // this bird is refused.
        Bird* behind = branch(0)->slots[2]->getActiveBird();
        EXPECT_FALSE(behind->isSelectable());
        EXPECT_EQ(engine::Log::captured().find("Next Slot Full") != std::string::npos, c.hint) << c.stored;
        EXPECT_TRUE(front(0)->isSelectable());
        engine::Log::setCapture(false);
    }
}

// Walks through one selection in sequence, each step starting from the state the step before left:
// pick, taps that change nothing, deselect, then pick again and send.
TEST_F(Play, TapRules) {
    startLevel1();
    tapManager* tm = tapManager::Instance();
    Bird* sky = front(0);  // Left0: skyblue in front of yellow
    tap(sky);
    ASSERT_EQ(tm->selectedBirds.size(), 1u);
    EXPECT_TRUE(sky->outline->enabled());
    // Own branch, or a bird of it: nothing moves.
    tap(branch(0));
    tap(branch(0)->slots[2]->getActiveBird());
    EXPECT_EQ(tm->selectedBirds.size(), 1u);
    EXPECT_EQ(sky->activeSlot->getBranch(), branch(0));
    // Same bird again: deselected.
    tap(sky);
    EXPECT_TRUE(tm->selectedBirds.empty());
    EXPECT_FALSE(sky->outline->enabled());
    // Empty sky: nothing.
    tapAt({27.95f, 60, 0});
    EXPECT_TRUE(tm->selectedBirds.empty());
    // Pick and send to Right3 (skyblue at the back): lands in front of it.
    tap(sky);
    tap(branch(3));
    EXPECT_TRUE(tm->selectedBirds.empty());
    // Branch 3 holds one bird on slot 2, so the newcomer gets slot 1. Both the old and the new
    // slot are rebooked when the bird takes off, not when it lands.
    EXPECT_EQ(sky->activeSlot.get(), branch(3)->slots[1].get());
    EXPECT_EQ(branch(0)->slots[1]->getActiveBird(), nullptr);  // freed at once
    // A bird still in the air cannot be picked.
    EXPECT_FALSE(sky->isSelectable());
}

TEST_F(Play, ARowFliesAwayTogetherAndTheLevelCompletes) {
    startLevel1();
    // Left0 front skyblue -> Right3; Right1 front yellow -> Left2; Left0 yellow -> Left2 (row);
    // Right1 skyblue -> Right3 (row).
    auto move = [&](int from, int to) {
        tap(front(from));
        tap(branch(to));
        settle();
    };
    move(0, 3);
    move(1, 2);
    EXPECT_EQ(kinds(branch(2)), "-,yellow,yellow");
    move(0, 2);
    // The third yellow completes the row, which releases its three birds and empties the branch.
    EXPECT_EQ(gm->releasedBirds.size(), 3u);
    EXPECT_EQ(kinds(branch(2)), "-,-,-");
    auto released = gm->releasedBirds;
    engine::Transform* place = released[0]->freedomPlace.get();
    // One shared destination keeps the row together on its way out.
    for (auto& b : released) EXPECT_EQ(b->freedomPlace.get(), place);
    move(1, 3);
    EXPECT_EQ(gm->releasedBirds.size(), 6u);
    EXPECT_TRUE(gm->isGameFinished);
    // The game is finished at once, but the stored level rises after a delay that the 1.6 seconds
    // below cover.
    EXPECT_EQ(savedProgress::getActiveLevel(), 1);
    run(1.6f);
    EXPECT_EQ(savedProgress::getActiveLevel(), 2);
    run(3);
    EXPECT_TRUE(engine::FindObjectsOfType<Bird>().empty());  // all reached the sky
}

TEST_F(Play, RowCheckTable) {
    // Front to back; a run of groupCount or more of one kind is released whole.
    struct Case {
        std::vector<std::string> kinds;
        int released;
    } cases[] = {{{"a", "a", "a"}, 3},      {{"a", "a", "b"}, 0},      {{"a", "b", "b"}, 0},
                 {{"b", "a", "a", "a"}, 3}, {{"a", "a", "a", "a"}, 4}, {{"a", "b", "a"}, 0}};
    for (auto& c : cases) {
        loadBoard();
        start(1);
        settle();
        // The level's own birds are cleared away and the tick lets their removal finish, after
        // which the test fills the branch by hand.
        gm->ClearLevel();
        tick();
        gm->birds.clear();
        gm->releasedBirds.clear();
        Branch* br = branch(0);
        // Give the branch one slot per bird.
        while (br->slots.size() < c.kinds.size()) {
            auto* o = engine::Instantiate(br->slots[0]->gameObject(), &br->gameObject());
            auto* s = o->GetComponent<landingSlot>();
            s->index = int(br->slots.size());
            br->slots.push_back(s);
        }
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // One template serves for every kind, because the row check compares m_name, which is
            // set on the next lines.
            auto* o = engine::Instantiate(*scene->findTemplate("BirdOrange"));
            Bird* b = o->GetComponent<Bird>();
            b->m_name = c.kinds[i];
            gm->birds.push_back(b);
            // The slot and the bird point at each other, and both sides are set here since no
            // flight does it.
            br->slots[i]->setBird(b);
            b->activeSlot = br->slots[i];
        }
        br->checkSlots();
        EXPECT_EQ(int(gm->releasedBirds.size()), c.released) << c.kinds.size();
        // Drops this board now, so that the next loadBoard does not construct its scene beside the
        // old one.
        scene.reset();
    }
}

// For level 10, 1.3 x 10 = 13, plus 1 is 14 percent; for level 77 the whole part is 100 and the
// sum 101 is capped. Level 2 expects 0 although the formula would give 3, so at that level
// branches do not fall yet.
TEST_F(Play, BranchCrashChanceByStoredLevel) {
    struct Case {
        int level;
        int percent;  // whole part of 1.3 x level, plus 1, capped at 100
    } cases[] = {{2, 0}, {3, 4}, {10, 14}, {20, 27}, {50, 66}, {77, 100}};
    loadBoard();
    start(3);
    Branch* br = gm->branches[0].get();
    for (auto& c : cases) {
        store.SetInt("activeLevel", c.level);
        int falls = 0;
        const int draws = 3000;
        for (int n = 0; n < draws; ++n) {
            // A falling branch stops being kinematic, so the flag is put back before each draw and
            // read after it to count the falls.
            br->rb->isKinematic = true;
            br->crushBranch();
            falls += !br->rb->isKinematic;
        }
        br->rb->isKinematic = true;
        br->rb->useGravity = false;
        // Chances of 0 and 100 must hold exactly. For the others, 3000 draws scatter by less than
        // one percentage point as a standard deviation, which 2.5 leaves room for.
        double tolerance = c.percent == 0 || c.percent == 100 ? 0.0 : 2.5;
        EXPECT_NEAR(100.0 * falls / draws, c.percent, tolerance) << c.level;
    }
    EXPECT_FLOAT_EQ(RemoteConfig::crushBranchMultiplier, 1.3f);
}

TEST_F(Play, FallenBranchIsPushedAwayFromTheCamera) {
    loadBoard();
    // At level 80 the chance is capped at 100 percent (1.3 x 80 = 104), so the fall does not
    // depend on the random draw.
    start(80);
    Branch* br = gm->branches[0].get();
    engine::Vector3 before = br->transform().position();
    br->crushBranch();
    run(1);
    EXPECT_LT(br->transform().position().z, before.z - 1);  // the camera looks down -Z from +Z
    EXPECT_LT(br->transform().position().y, before.y);
}

TEST_F(Play, ShuffleNeedsTwoBirdsAndRearrangesTheBranch) {
    startLevel1();
    gm->shuffleActive = true;
    tap(branch(2));  // one bird: nothing, shuffle mode stays on
    EXPECT_TRUE(gm->shuffleActive);
    EXPECT_EQ(kinds(branch(2)), "-,-,yellow");
    std::string before = kinds(branch(0));
    tap(branch(0));  // skyblue, yellow on slots 1 and 2: swapped
    // Two birds of different kinds have just one other order, so the result can be given exactly.
    // The slots are rebooked at once, before the birds have flown across.
    EXPECT_FALSE(gm->shuffleActive);
    EXPECT_EQ(kinds(branch(0)), "-,yellow,skyblue");
    EXPECT_NE(before, kinds(branch(0)));
    settle();
}

// A move to a taken slot has to be refused before anything is released. Were the bird's own slot
// freed first, it would count as empty while the bird still stands on it.
TEST_F(Play, RefusedMoveKeepsTheBirdsSlotTaken) {
    startLevel1();
    Bird* a = front(0);
    landingSlot* own = a->activeSlot.get();
    landingSlot* occupied = branch(1)->slots[2].get();
    a->flyToLandingSlot(occupied);
    EXPECT_EQ(a->activeSlot.get(), own);
    EXPECT_EQ(own->getActiveBird(), a);
    EXPECT_NE(occupied->getActiveBird(), a);
}

TEST_F(Play, CountdownTicksAtOnceAndTimesOut) {
    loadBoard();
    start(1);
    // Seven seconds for each of the 6 birds.
    EXPECT_EQ(gm->time, 42);
    tick();
    // The first second goes on the next frame, not after a full second.
    EXPECT_EQ(gm->time, 41);
    EXPECT_TRUE(gm->isGameRunning());
    gm->resumeTimer();
    gm->resumeTimer();
    tick();
    EXPECT_EQ(gm->time, 40);  // two resumes in one step: one immediate tick
    // 40 seconds are left, and the extra one gives the countdown room to reach zero.
    run(41);
    EXPECT_EQ(gm->time, 0);
    // Running out of time pauses the game without finishing it, so the stored level stays as it
    // was.
    EXPECT_TRUE(gm->_isGamePaused);
    EXPECT_FALSE(gm->isGameFinished);
    EXPECT_EQ(savedProgress::getActiveLevel(), 1);
}

TEST_F(Play, CountdownReachingZeroDuringTheCompletionDelayOnlyStops) {
    startLevel1();
    auto move = [&](int from, int to) {
        tap(front(from));
        tap(branch(to));
        settle();
    };
    move(0, 3);
    move(1, 2);
    move(0, 2);
    // Leaves the countdown one second, so that it runs out around the end of the last move or in
    // the delay after it.
    gm->time = 1;
    move(1, 3);
    ASSERT_TRUE(gm->isGameFinished);
    run(1.6f);
    EXPECT_EQ(gm->time, 0);
    // The win stands: the stored level still rises although the countdown has reached zero.
    EXPECT_EQ(savedProgress::getActiveLevel(), 2);
}

// Home within the completion delay and straight on to the next game: the left game is completed when
// the next one is asked for, so it raises the stored level of its own mode, a normal game starts at the
// next level, and no late completion reaches what follows. The ranked start fails here (no player id),
// after the mode has turned ranked.
TEST_F(Play, TheNextGameAskedForWithinTheCompletionDelayOfALeftGameFollowsItsCompletion) {
    struct Case {
        const char* name;
        bool ranked;
    };
    for (const Case& c : {Case{"normal", false}, Case{"ranked", true}}) {
        SCOPED_TRACE(c.name);
        // A ranked level of 3 differs from both normal levels used here, so a completion credited
        // to the wrong mode would show.
        store.SetInt("activeRankedLevel", 3);
        // Also puts the stored normal level back to 1 for the second case.
        startLevel1();
        auto move = [&](int from, int to) {
            tap(front(from));
            tap(branch(to));
            settle();
        };
        move(0, 3);
        move(1, 2);
        move(0, 2);
        move(1, 3);
        ASSERT_TRUE(gm->isGameFinished);
        gm->OnReturnHome();
        tick();
        // Going home leaves the completion pending; it has neither run nor been dropped.
        EXPECT_EQ(savedProgress::getActiveLevel(), 1);
        if (c.ranked)
            gm->OnRankedButton();
        else
            gm->OnNormalButton();
        // Checked without a tick in between, because the button itself has to carry out the
        // pending completion before it starts anything.
        EXPECT_EQ(savedProgress::getActiveLevel(), 2);
        // Longer than the completion delay, so a second, late completion would raise the level to
        // 3.
        run(3);
        EXPECT_EQ(savedProgress::getActiveLevel(), 2);
        EXPECT_EQ(savedProgress::GetActiveRankedLevel(), 3);
        if (!c.ranked) {
            EXPECT_EQ(gm->activeLevelNumber, 2);
            EXPECT_FALSE(gm->isGameFinished);
            EXPECT_FALSE(gm->_isGamePaused);
        }
        scene.reset();
    }
}

TEST_F(Play, GoingHomeDropsTheSelectionAndClearsTheBoard) {
    startLevel1();
    tap(front(0));
    ASSERT_EQ(tapManager::Instance()->selectedBirds.size(), 1u);
    gm->OnReturnHome();
    // The birds are gone from the scene after this frame.
    tick();
    EXPECT_TRUE(tapManager::Instance()->selectedBirds.empty());
    EXPECT_TRUE(engine::FindObjectsOfType<Bird>().empty());
    EXPECT_TRUE(gm->_isGamePaused);
    // The slots outlive the birds, so each must be free again for the next level.
    for (auto* s : engine::FindObjectsOfType<landingSlot>()) EXPECT_FALSE(s->isFull());
}

// Generated levels are played on clones while the base trees are hidden. Going home has to undo
// both, and a new start must be able to hide the bases again.
TEST_F(Play, GoingHomeFromAGeneratedLevelBringsTheBaseTreesBack) {
    loadBoard();
    start(3);
    tick();
    ASSERT_FALSE(gm->leftTreeBase->gameObject().activeSelf());
    gm->OnReturnHome();
    tick();
    EXPECT_TRUE(gm->leftTreeBase->gameObject().activeSelf());
    EXPECT_TRUE(gm->rightTreeBase->gameObject().activeSelf());
    EXPECT_FALSE(gm->activeLeftTree);  // the clones are gone
    start(3);
    tick();
    EXPECT_FALSE(gm->leftTreeBase->gameObject().activeSelf());
}

}  // namespace

namespace {

class Generation : public PuzzleFixture {};

// The table follows two rules: one branch per three birds plus a spare, and seven seconds per
// bird. Level 12 has 15 birds, so 15 / 3 + 1 = 6 branches and 7 x 15 = 105 seconds. Growth ends at
// 27 birds, as levels 30 and 77 show. Twelve seeds per level vary the random placement.
TEST_F(Generation, EveryGeneratedLevelPlacesEveryBirdUnderTheRules) {
    struct Case {
        int level, birds, branches, time;
    } cases[] = {{3, 9, 4, 63},    {4, 9, 4, 63},    {7, 12, 5, 84},    {12, 15, 6, 105}, {17, 18, 7, 126},
                 {22, 21, 8, 147}, {29, 24, 9, 168}, {30, 27, 10, 189}, {77, 27, 10, 189}};
    loadBoard();
    for (auto& c : cases)
        for (uint64_t seed = 0; seed < 12; ++seed) {
            engine::Random::seed(seed);
            // The previous board is cleared and its removal finished by a tick before the next
            // level starts, so old birds do not get mixed into the counts.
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
                // insert reports false for a slot already in the set, which catches two birds
                // given the same slot.
                EXPECT_TRUE(taken.insert(bird->activeSlot.get()).second);
            }
            for (auto& b : gm->branches) {
                // Going from front to back, no free slot may follow a bird: "-,a,b" passes and
                // "a,-,b" fails, as a bird behind a gap means the branch was not filled from the
                // back.
                bool seen = false;
                for (size_t i = 0; i < b->slots.size(); ++i) {
                    Bird* here = b->slots[i]->getActiveBird();
                    if (here) {
                        seen = true;
                    } else {
                        EXPECT_FALSE(seen) << "gap on branch " << b->branchIndex;
                    }
                    if (i > 0 && here && b->slots[i - 1]->getActiveBird()) {
                        // Neighbours must differ in kind, which also rules out a complete row at
                        // the start.
                        EXPECT_NE(here->m_name, b->slots[i - 1]->getActiveBird()->m_name)
                            << "branch " << b->branchIndex;
                    }
                }
            }
        }
}

// Levels 0 to 2 have fixed placements, so no seeds are varied, and the branch count is listed for
// each level: 6 birds sit on 3 branches in level 0 but on 4 in level 1.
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
            // Weaker than the rule for generated levels: two neighbours of one kind are allowed
            // here, three are not.
            bool row = on.size() == 3 && on[0]->m_name == on[1]->m_name && on[1]->m_name == on[2]->m_name;
            EXPECT_FALSE(row);
        }
    }
}

TEST_F(Generation, BirdsComeFromEverySpawnPlaceButTheLast) {
    loadBoard();
    start(30);
    auto last = gm->bornPlaces.back()->position();
    // Measured before any tick, while the birds are still where they were created; level 30 has
    // the largest number of birds.
    for (auto& bird : gm->birds)
        EXPECT_GT(engine::Vector3::Distance(bird->transform().position(), last), 1.0f);
}

TEST_F(Generation, SizeFollowsTheStoredLevelAndClonesReplaceTheBaseTrees) {
    loadBoard();
    start(3);
    // Keeps hold of the first clone, and the reference tests false once that tree has been
    // destroyed.
    engine::Ref<Tree> firstClone = gm->activeLeftTree;
    EXPECT_FALSE(gm->leftTreeBase->gameObject().activeSelf());
    EXPECT_NE(firstClone.get(), gm->leftTreeBase.get());
    gm->clearSceneAndPlay();
    tick();
    EXPECT_FALSE(firstClone);  // destroyed with the board
    EXPECT_TRUE(gm->activeLeftTree);
    // The two are the new left and right clones; neither the old clones nor the hidden base trees
    // are counted.
    EXPECT_EQ(engine::FindObjectsOfType<Tree>().size(), 2u);
}

}  // namespace
