/*
 * Checks JSON parsing and the mapping of objects onto records through their mapJson methods. Text
 * first becomes a JSON value and is then read into a record; either step can fail and give a
 * reason. The two small record types cover text, numbers, dates, an optional record and a list of
 * records.
 */
#include "platform/net/Json.h"

#include <gtest/gtest.h>

namespace {

struct Inner {
    std::string name;
    void mapJson(engine::JsonReader& r) { r.text("name", name); }
};

struct Rec {
    std::string text;
    int32_t count = 0;
    float time = 0;
    engine::DateTime when;
    std::optional<Inner> inner;
    std::vector<Inner> list;
    void mapJson(engine::JsonReader& r) {
        r.text("text", text);
        r.integer("count", count);
        r.number("time", time);
        r.date("when", when);
        r.record("inner", inner);
        r.recordList("list", list);
    }
};

// Both failures, bad JSON and a bad field, give a default Rec. A test that expects default values
// must therefore also check that why stayed empty.
Rec read(const char* text, std::string* why = nullptr) {
    auto j = engine::parseJson(text, why);
    if (!j) return {};
    auto r = engine::readRecord<Rec>(*j, why);
    return r ? *r : Rec{};
}

TEST(Json, ReadsRecordsByKey) {
    std::string why;
    // The keys "z" and "unknown" have no field and must be skipped without an error.
    Rec r = read(R"({"text":"a","count":3,"time":1.5,"when":"2024-03-01T10:20:30Z","inner":{"name":"x","z":1},
                     "list":[{"name":"p"},{"name":"q"}],"unknown":[1,2]})",
                 &why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(r.text, "a");
    EXPECT_EQ(r.count, 3);
    EXPECT_FLOAT_EQ(r.time, 1.5f);
    EXPECT_EQ(r.when.kind, engine::DateTime::Kind::Utc);
    ASSERT_TRUE(r.inner);
    EXPECT_EQ(r.inner->name, "x");
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_EQ(r.list[1].name, "q");
}

TEST(Json, MissingKeysAndNullsLeaveFieldsEmpty) {
    std::string why;
    Rec r = read(R"({"text":null,"inner":null})", &why);
    // Without this check a failed read would pass too, since it also returns a record full of
    // defaults.
    EXPECT_EQ(why, "");
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.when.ms, 0);
    EXPECT_FALSE(r.inner);
    EXPECT_TRUE(r.list.empty());
}

TEST(Json, NumbersInTextFieldsBecomeDecimalText) {
    EXPECT_EQ(read(R"({"text":1520})").text, "1520");
    EXPECT_EQ(read(R"({"text":-7})").text, "-7");
    EXPECT_EQ(read(R"({"text":1520.5})").text, "1520.5");
}

TEST(Json, WrongKindsFailWithAReason) {
    // Conversion goes one way: a number may fill a text field, but "3" does not fill count.
    // 3000000000 exceeds the int32 maximum of 2147483647, and 1e300 exceeds the float range. The
    // last text shows that an error inside a list element fails the whole record.
    for (const char* text :
         {R"([])", R"("x")", R"({"text":true})", R"({"text":{}})", R"({"count":"3"})", R"({"count":1.5})",
          R"({"count":3000000000})", R"({"time":"1"})", R"({"time":1e300})", R"({"when":"soon"})",
          R"({"when":5})", R"({"inner":[]})", R"({"list":{}})", R"({"list":[{"name":[]}]})"}) {
        auto j = engine::parseJson(text, nullptr);
        // The text must parse, so that the failure below belongs to the mapping step.
        ASSERT_TRUE(j) << text;
        std::string why;
        EXPECT_FALSE(engine::readRecord<Rec>(*j, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(Json, IntegralFloatsAreIntegers) {
    EXPECT_EQ(read(R"({"count":4.0})").count, 4);
    // The two values sit at the edge of the range: -2147483648 is the lowest int32, and 2147483648
    // is one above the highest.
    EXPECT_EQ(engine::jsonToInt32(engine::Json(-2147483648LL)), INT32_MIN);
    EXPECT_FALSE(engine::jsonToInt32(engine::Json(2147483648LL)));
}

TEST(Json, TextThatIsNotJsonIsReported) {
    // Empty, cut short, not JSON at all, a trailing comma, and a complete value followed by extra
    // text.
    for (const char* text : {"", "{", "<html>", "[1,]", "{\"a\":1}x"}) {
        std::string why;
        EXPECT_FALSE(engine::parseJson(text, &why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
