/*
 * Turns JSON texts into the server's record types and checks the fields, dates, texts and sprites
 * that come out. Plain records that have to be accepted go through read, which reports a failed
 * parse or conversion by itself; texts that have to be refused call the reader directly. The two
 * kinds differ in strictness: a plain record may lack keys and keeps empty fields for them, while
 * a live-feed entry is refused. Dates measured against the clock are compared with room for a slow
 * run.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/Json.h"
#include "server/EndGameResult.h"
#include "server/GameData.h"
#include "server/GameRankUser.h"
#include "server/GlobalThreeItem.h"
#include "server/User.h"

namespace {

using engine::DateTime;

// A failure is reported with the text and the reader's reason, and the caller gets an empty
// record. EXPECT is used because the ASSERT forms can't stand in a function that returns a value.
template <class R>
R read(const char* text) {
    auto j = engine::parseJson(text, nullptr);
    EXPECT_TRUE(j) << text;
    std::string why;
    auto r = engine::readRecord<R>(*j, &why);
    EXPECT_TRUE(r) << text << ": " << why;
    return r ? *r : R{};
}

TEST(Records, Descriptions) {
    User u;
    EXPECT_EQ(GlobalThreeItem(u, 12, 3, 40, DateTime::UtcNow()).GetDescription(),
              "completed level <b>12</b> with rank <b>3/40</b>");
    EXPECT_EQ(EndGameResult(1500, 2, 17, 4).GetRankDescription(), "Your rank is 2 out of 17");
}

// The case of the letters doesn't matter and the path is upper case. Two letters alone are not
// enough, as xx gives no sprite. Separators, dots, blanks and bytes outside ASCII are refused, so
// such text from the server never becomes part of a file path.
TEST(Records, CountrySpriteOnlyForTwoOrThreeLetters) {
    struct Case {
        const char* country;
        const char* sprite;  // "" no sprite
    };
    const Case cases[] = {
        {"tr", "flags/TR.png"},
        {"TR", "flags/TR.png"},
        {"De", "flags/DE.png"},
        {"", ""},
        {"t", ""},
        {"xx", ""},
        {"TUR", ""},
        {"TURK", ""},
        {"../TR", ""},
        {"T/", ""},
        {"T.", ""},
        {"t r", ""},
        {"\xc4\xb0T", ""},
    };
    for (const auto& c : cases) {
        User u;
        u.Country = c.country;
        EXPECT_EQ(u.GetCountrySprite().path, c.sprite) << c.country;
    }
    // A record without the key behaves like one with an empty country.
    User none = read<User>(R"({"_id":"a"})");
    EXPECT_FALSE(none.GetCountrySprite());
}

// The score arrives as a number and is kept as text, 1520 becoming "1520". The unknown key "extra"
// is skipped, and a date with .000 equals the same one without a fraction.
TEST(Records, UserFieldsByKey) {
    User u = read<User>(R"({"_id":"a1","deviceID":"d","deviceLang":"French","username":"Zoe",
        "created_date":"2026-01-02T03:04:05.000Z","userPlatform":"Linux","rankedScore":1520,"__v":3,
        "country":"fr","extra":{"x":1}})");
    EXPECT_EQ(u.Id, "a1");
    EXPECT_EQ(u.DeviceId, "d");
    EXPECT_EQ(u.DeviceLang, "French");
    EXPECT_EQ(u.Username, "Zoe");
    EXPECT_EQ(u.CreatedDate, DateTime::ParseIso("2026-01-02T03:04:05Z"));
    EXPECT_EQ(u.UserPlatform, "Linux");
    EXPECT_EQ(u.RankedScore, "1520");
    EXPECT_EQ(u.V, 3);
    EXPECT_EQ(u.Country, "fr");
}

// The score is given as text here and as a number above; both forms are valid. A version of "3" or
// 1.5 is not a whole number in JSON, so it stays 0.
TEST(Records, FieldsNothingReadsNeverFailARecord) {
    // Odd values where the game reads nothing leave those fields empty; the rest is read as ever.
    User u = read<User>(R"({"_id":"a1","username":"Zoe","rankedScore":"77","country":"fr","__v":"3",
        "created_date":"yesterday","deviceID":{"x":1},"deviceLang":[1],"userPlatform":true})");
    EXPECT_EQ(u.Id, "a1");
    EXPECT_EQ(u.Username, "Zoe");
    EXPECT_EQ(u.RankedScore, "77");
    EXPECT_EQ(u.Country, "fr");
    EXPECT_EQ(u.V, 0);
    EXPECT_EQ(u.CreatedDate, DateTime{});
    EXPECT_EQ(u.DeviceId, "");
    EXPECT_EQ(u.DeviceLang, "");
    EXPECT_EQ(u.UserPlatform, "");
    GameData g = read<GameData>(R"({"_id":{"a":1},"userID":{},"start_date":"soon","__v":1.5,"level":12,
        "rank":3,"totalPlayers":8,"totalTime":45123,"end_date":"2026-12-01T10:00:00Z"})");
    EXPECT_EQ(g.Level, 12);
    EXPECT_EQ(g.Rank, 3);
    EXPECT_EQ(g.TotalPlayers, 8);
    EXPECT_EQ(g.V, 0);
    EXPECT_EQ(g.UserID, "");
    // A field the rows do read still fails its record on a value of the wrong kind.
    for (const char* bad : {R"({"username":{"x":1}})", R"({"rankedScore":[1]})", R"({"_id":{}})"}) {
        std::string why;
        EXPECT_FALSE(engine::readRecord<User>(*engine::parseJson(bad, nullptr), &why)) << bad;
    }
}

// A missing player leaves the optional empty instead of failing the record, so code that shows the
// name has to check it first.
TEST(Records, GameRankUserWithoutPlayer) {
    GameRankUser g = read<GameRankUser>(R"({"rank":2,"totalPlayers":5,"totalTime":1234.5})");
    EXPECT_FALSE(g.UserID);
    EXPECT_EQ(g.Rank, 2);
    EXPECT_EQ(g.TotalPlayers, 5);
    EXPECT_FLOAT_EQ(g.TotalTime, 1234.5f);
}

// A missing, unreadable or empty date all give the present local time. The clock is read before
// the call, so the result can't be earlier, and five seconds are allowed for a slow run.
TEST(Records, EndDateFallsBackToTheLocalNow) {
    for (const char* text : {R"({"_id":"g"})", R"({"end_date":"whenever"})", R"({"end_date":""})"}) {
        GameData g = read<GameData>(text);
        DateTime before = DateTime::Now();
        DateTime end = g.GetEndDate();
        EXPECT_EQ(end.kind, DateTime::Kind::Local) << text;
        EXPECT_GE(end.ms, before.ms) << text;
        EXPECT_LT(end.ms - before.ms, 5000) << text;
    }
    GameData g = read<GameData>(R"({"end_date":"2026-12-01T10:00:00Z","totalTime":900})");
    EXPECT_EQ(g.GetEndDate(), DateTime::ParseIso("2026-12-01T10:00:00Z"));
    EXPECT_FLOAT_EQ(g.TotalTime, 900);
}

// The age is turned into text once, when the item is made, and doesn't move on afterwards. At 31
// days there is no text at all, which is not the same as an empty one.
TEST(Records, FeedItemDateIsFixedAtConstruction) {
    using namespace std::chrono;
    auto ago = [](milliseconds age) { return DateTime::FromUtc(DateTime::UtcNow().ms - age.count()); };
    EXPECT_EQ(GlobalThreeItem(User{}, 1, 1, 1, ago(0ms)).Date, "just now");
    EXPECT_EQ(GlobalThreeItem(User{}, 1, 1, 1, ago(hours(3))).Date, "3 hours ago");
    EXPECT_EQ(GlobalThreeItem(User{}, 1, 1, 1, ago(hours(24 * 31))).Date, std::nullopt);
}

TEST(Records, FeedEntryNeedsEveryKey) {
    const char* good =
        R"({"userID":{"_id":"u"},"rank":1,"totalPlayers":2,"level":3,"end_date":"2026-12-27T10:00:00Z"})";
    std::string why;
    auto e = GlobalThreeItem::ReadEntry(*engine::parseJson(good, nullptr), &why);
    ASSERT_TRUE(e) << why;
    EXPECT_EQ(e->user.Id, "u");
    EXPECT_EQ(e->totalPlayers, 2);
    EXPECT_TRUE(e->endDate);
    // Covers absent keys, values of the wrong kind and a text that is no object. An empty userID
    // object is not the cause of any refusal, as the undated entry below is accepted with one.
    for (const char* bad :
         {R"({"rank":1,"totalPlayers":2,"level":3,"end_date":"2026-12-27T10:00:00Z"})",
          R"({"userID":{},"totalPlayers":2,"level":3,"end_date":"2026-12-27T10:00:00Z"})",
          R"({"userID":{},"rank":1,"totalPlayers":2,"level":3})",
          R"({"userID":{},"rank":1,"totalPlayers":2,"level":3,"end_date":5})",
          R"({"userID":"u","rank":1,"totalPlayers":2,"level":3,"end_date":"x"})",
          R"({"userID":{},"rank":"1","totalPlayers":2,"level":3,"end_date":"x"})", R"([])"}) {
        EXPECT_FALSE(GlobalThreeItem::ReadEntry(*engine::parseJson(bad, nullptr), &why)) << bad;
    }
    // A text that is no date still reads; the caller decides.
    auto undated = GlobalThreeItem::ReadEntry(
        *engine::parseJson(R"({"userID":{},"rank":1,"totalPlayers":2,"level":3,"end_date":"x"})", nullptr),
        &why);
    ASSERT_TRUE(undated);
    // An end date of "x" is the right kind of value, so the entry is read and only its date stays
    // empty; the number 5 above is refused outright.
    EXPECT_FALSE(undated->endDate);
}

}  // namespace
