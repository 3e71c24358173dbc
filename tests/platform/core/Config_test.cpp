/*
 * Checks how numeric settings are read: a value arrives through an override, a JSON file or the
 * environment, and getNumber hands it back when it is a finite number inside the caller's range,
 * else the caller's default with a logged warning. The settings and the captured log are static
 * state, so the fixture resets both around each test to keep one test's values out of the next.
 */
#include "platform/core/Config.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"

using namespace engine;

namespace {
struct ConfigTest : ::testing::Test {
    void SetUp() override {
        Config::reset();
        Log::setCapture(true);
        Log::clearCaptured();
    }
    void TearDown() override {
        Log::setCapture(false);
        Config::reset();
    }
    static size_t warnings() {
        // Each search restarts one character past the last hit, and the text includes the key, so
        // warnings about other keys are not counted.
        std::string all = Log::captured();
        size_t n = 0;
        for (size_t at = all.find("The setting t must be"); at != std::string::npos;
             at = all.find("The setting t must be", at + 1))
            ++n;
        return n;
    }
};
}  // namespace

TEST_F(ConfigTest, NumbersOutsideTheirRangeOrNotFiniteAreRefusedWithTheDefault) {
    struct Case {
        const char* assignment;
        double expected;
        bool warned;
    };
    // Both ends of the range belong to it: t=10 comes back as 10, while t=10.5 gives the default 2
    // and one warning.
    const Case cases[] = {
        {"t=5", 5, false},
        {"t=0.5", 0.5, false},
        {"t=10", 10, false},
        {"t=0", 0, false},
        {"t=-0.001", 2, true},
        {"t=10.5", 2, true},
        {"t=1e999", 2, true},
        {"t=-1e999", 2, true},
        {"t=nan", 2, true},
        {"t=inf", 2, true},
        {"t=1e30", 2, true},
        {"t=ten", 2, true},
        {"t=", 2, true},
        {"t=true", 2, true},
        {"t=99999999999999999999", 2, true},
        {"t=-9223372036854775809", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A key warns once, and every case reuses t, so each starts from fresh settings and an
        // empty log.
        Config::reset();
        Log::clearCaptured();
        ASSERT_EQ(Config::applyOverride(c.assignment), "");
        EXPECT_EQ(Config::getNumber("t", 2, 0, 10), c.expected);
        EXPECT_EQ(warnings(), c.warned ? 1u : 0u) << Log::captured();
    }
}

TEST_F(ConfigTest, TheWarningNamesTheRangeAndTheDefaultOncePerKey) {
    ASSERT_EQ(Config::applyOverride("t=1e999"), "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Config::getNumber("t", 0.2, 0, 60), 0.2);
    EXPECT_EQ(warnings(), 1u);
    EXPECT_NE(Log::captured().find("The setting t must be a number from 0 to 60; using 0.2."),
              std::string::npos)
        << Log::captured();
    // A missing key is no fault.
    EXPECT_EQ(Config::getNumber("missing", 3, 0, 1), 3);
    EXPECT_EQ(Log::captured().find("missing"), std::string::npos);
}

TEST_F(ConfigTest, FileAndEnvironmentValuesAreCheckedTheSameWay) {
    std::string path = ::testing::TempDir() + "/config_numbers.json";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(R"({"big": 1e30, "text": "7.5", "ok": 3})", f);
        std::fclose(f);
    }
    ASSERT_EQ(Config::loadFile(path), "");
    EXPECT_EQ(Config::getNumber("big", 1, 0, 100), 1);
    // A quoted number in the file still counts as a number.
    EXPECT_EQ(Config::getNumber("text", 1, 0, 100), 7.5);
    EXPECT_EQ(Config::getNumber("ok", 1, 0, 100), 3);

    ::setenv("BRANCHBIRDS_ENVNUMBER", "nan", 1);
    Config::applyEnvironment();
    ::unsetenv("BRANCHBIRDS_ENVNUMBER");
    EXPECT_EQ(Config::getNumber("ENVNUMBER", 4, 0, 100), 4);
    EXPECT_NE(Log::captured().find("The setting ENVNUMBER must be a number from 0 to 100; using 4."),
              std::string::npos);
}
