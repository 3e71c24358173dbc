/*
 * Checks ISO date parsing and the local clock against fixed millisecond values. The fixture pins
 * the process to a zone three hours behind UTC before each test and restores the old setting
 * afterwards, so results don't depend on the machine. Accepted texts are compared by both value
 * and kind, and most expected values are worked out from one base instant by adding or subtracting
 * hours.
 */
#include "platform/net/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using engine::DateTime;
using Kind = DateTime::Kind;

// Local-time conversions need a known zone.
class DateTimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied because setenv may invalidate the pointer that getenv returned. hadTz_ keeps an
        // unset variable apart from an empty one.
        saved_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC+3", 1);  // POSIX sign: three hours behind UTC
        // Makes the C library take up the changed variable; TearDown needs the same call after
        // restoring it.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(DateTimeTest, ParsesIsoTextsKeepingTheirKind) {
    const int64_t base = 1709288430000;  // 2024-03-01T10:20:30Z
    const int64_t hour = 3600000;
    struct Case {
        const char* text;
        int64_t ms;
        Kind kind;
    };
    // Without an offset, ms encodes the clock fields as written. Extra fraction digits are cut:
    // .1234567 gives 123 ms. For 10:20:30-0130, UTC is 11:50:30 and local time 08:50:30, hence
    // base + 1.5 h - 3 h.
    const Case cases[] = {
        {"2024-03-01T10:20:30Z", base, Kind::Utc},
        {"2024-03-01T10:20:30.123Z", base + 123, Kind::Utc},
        {"2024-03-01T10:20:30.1234567Z", base + 123, Kind::Utc},
        {"2024-03-01 10:20:30z", base, Kind::Utc},
        {" 2024-03-01T10:20:30Z ", base, Kind::Utc},
        {"2024-03-01T10:20:30", base, Kind::Unspecified},
        {"2024-03-01T10:20", base - 30000, Kind::Unspecified},
        {"2024-03-01", base - (10 * hour + 20 * 60000 + 30000), Kind::Unspecified},
        // An offset gives this device's local time: UTC 08:20:30, local (UTC-3) 05:20:30.
        {"2024-03-01T10:20:30+02:00", base - 2 * hour - 3 * hour, Kind::Local},
        {"2024-03-01T10:20:30-0130", base + hour + 30 * 60000 - 3 * hour, Kind::Local},
        {"2024-03-01T10:20:30+02", base - 2 * hour - 3 * hour, Kind::Local},
        {"1969-12-31T23:59:59Z", -1000, Kind::Utc},
        {"2024-02-29T00:00:00Z", 1709164800000, Kind::Utc},
    };
    for (const auto& c : cases) {
        auto d = DateTime::ParseIso(c.text);
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->ms, c.ms) << c.text;
        EXPECT_EQ(d->kind, c.kind) << c.text;
    }
}

TEST_F(DateTimeTest, RejectsWhatIsNoDate) {
    // These break a range (month 13, hour 24, offset 15:00), the calendar (29 February 2023) or
    // the shape of the text. Ten fraction digits fail although seven parse.
    for (const char* text : {"", "yesterday", "2024-13-01T00:00:00Z", "2023-02-29", "2024-03-32", "2024-3-1",
                             "2024-03-01T24:00:00Z", "2024-03-01T10:60", "2024-03-01T10:20:30Zjunk",
                             "2024-03-01T10:20:30.Z", "2024-03-01T10:20:30+15:00", "2024-03-01T10:20:30+02:0",
                             "2024-03-01T", "1709288430000", "2024-03-01T10:20:30.1234567890Z"})
        EXPECT_FALSE(DateTime::ParseIso(text)) << text;
}

TEST_F(DateTimeTest, NowIsOnTheLocalClock) {
    DateTime utc = DateTime::UtcNow(), local = DateTime::Now();
    EXPECT_EQ(local.kind, Kind::Local);
    // A local value holds the shifted clock, so the difference is near -10800000; the 5000 ms
    // allow for the time between the two reads.
    EXPECT_NEAR(double(local - utc), -3.0 * 3600000, 5000);
}

}  // namespace
