/*
 * Checks that Random::Range excludes its upper bound, returns the lower one for empty or reversed
 * ranges, and repeats after the same seed.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(RandomTest, RangeIsExclusiveAndAnEmptyRangeGivesMin) {
    Random::seed(7);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(2, 5);
        EXPECT_GE(v, 2);
        EXPECT_LT(v, 5);
    }
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
    Random::seed(11);
    int a = Random::Range(0, 1000);
    Random::seed(11);
    EXPECT_EQ(Random::Range(0, 1000), a);
}
