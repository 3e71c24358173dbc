/*
 * Pins the exact text the number, time and placeholder helpers give.
 */
#include "platform/core/Format.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Format, NumbersAndTexts) {
    struct Case {
        std::string got, want;
    };
    // N0 rounds before grouping, so 999.5 becomes 1,000. General keeps seven significant digits:
    // 1234567 fits, 12345678 turns into 1.234568E+07. A placeholder without an argument, like {2},
    // stays in the text.
    Case cases[] = {
        {fmt::N0(int64_t(0)), "0"},
        {fmt::N0(int64_t(1234567)), "1,234,567"},
        {fmt::N0(int64_t(-1000)), "-1,000"},
        {fmt::N0(999.5), "1,000"},
        {fmt::F2(3.14159), "3.14"},
        {fmt::F2(2.0), "2.00"},
        {fmt::MinutesSeconds(0), "00:00"},
        {fmt::MinutesSeconds(65), "01:05"},
        {fmt::MinutesSeconds(3605), "00:05"},  // hours are not shown
        {fmt::General(1.5f), "1.5"},
        {fmt::General(0.1f), "0.1"},
        {fmt::General(1234567.0f), "1234567"},
        {fmt::General(12345678.0f), "1.234568E+07"},
        {fmt::General(2.4f * 5), "12"},
        {fmt::Format("{0} minutes ago", {"5"}), "5 minutes ago"},
        {fmt::Format("{1}-{0}-{2}", {"a", "b"}), "b-a-{2}"},
        {fmt::ReplaceAll("VVV pts VVV", "VVV", "10"), "10 pts 10"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}
