/*
 * Exercises the saved counters on a real key-value store in a temporary folder, which the fixture
 * installs as the global instance so that savedProgress and GameMode read and write it. Each test
 * starts with an empty folder, so the first reads show the defaults.
 */
#include "puzzle/savedProgress.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/store/KeyValueStore.h"
#include "puzzle/GameMode.h"

namespace {

class SavedProgressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name in the path keeps the cases in separate folders, and anything left there
        // by an earlier run is removed before the store opens.
        dir = std::filesystem::temp_directory_path() /
              ("savedprogress-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store.open(dir.string());
        engine::KeyValueStore::setInstance(&store);
    }
    void TearDown() override {
        // The global pointer is cleared first, because the store it refers to dies with the
        // fixture.
        engine::KeyValueStore::setInstance(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    engine::KeyValueStore store;
};

TEST_F(SavedProgressTest, FreshInstallDefaults) {
    EXPECT_EQ(savedProgress::getActiveLevel(), 0);
    EXPECT_EQ(savedProgress::GetActiveRankedLevel(), 3);
    EXPECT_FALSE(savedProgress::isRatePressed());
    EXPECT_EQ(GameMode{GameMode::GameType::normal}.GetLastLevel(), 0);
    EXPECT_EQ(GameMode{GameMode::GameType::ranked}.GetLastLevel(), 3);
}

TEST_F(SavedProgressTest, CountersAdvanceIndependentlyAndSurviveReopen) {
    EXPECT_EQ(savedProgress::increaseActiveLevel(), 1);
    EXPECT_EQ(savedProgress::GetActiveRankedLevel(), 3);
    EXPECT_EQ(savedProgress::IncreaseActiveRankedLevel(), 4);
    EXPECT_EQ(savedProgress::getActiveLevel(), 1);
    GameMode{GameMode::GameType::ranked}.IncreaseActiveLevel();
    GameMode{GameMode::GameType::normal}.IncreaseActiveLevel();
    savedProgress::ratePressed();
    EXPECT_TRUE(savedProgress::isRatePressed());
    savedProgress::ratePressed();

    // Every write was saved: a second store on the same folder sees it without an explicit save.
    engine::KeyValueStore reopened;
    ASSERT_TRUE(reopened.open(dir.string()));
    EXPECT_EQ(reopened.GetInt("activeLevel"), 2);
    EXPECT_EQ(reopened.GetInt("activeRankedLevel"), 5);
    // The flag is stored as a count: two presses leave 2, and isRatePressed is already true after
    // the first.
    EXPECT_EQ(reopened.GetInt("isRatePressed"), 2);
}

TEST_F(SavedProgressTest, CounterAtTheTopOfTheRangeDoesNotWrap) {
    store.SetInt("activeLevel", INT_MAX);
    // At INT_MAX the increase returns the same value instead of overflowing.
    EXPECT_EQ(savedProgress::increaseActiveLevel(), INT_MAX);
}

}  // namespace
