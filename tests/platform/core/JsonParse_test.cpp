/*
 * Feeds texts to engine::parseJson and checks what comes back: a value, or nothing plus a reason
 * in the string passed by pointer. The texts probe the nesting limit from both sides, the line and
 * column given in a reason, and the switch for comments. The texts are built in memory, and those
 * far past the limit would exhaust the stack of a parser that recursed without a bound.
 */
#include "platform/core/JsonParse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Wraps a single 1 in depth openers and closers, so nested(2) gives "[[1]]" and depth 0 gives "1".
std::string nested(int depth, const std::string& open = "[", const std::string& close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonParse, NestingUpToTheLimitIsReadDeeperIsRefusedWithoutBuildingIt) {
    struct Case {
        std::string text;
        bool ok;
    };
    const int limit = engine::kMaxJsonDepth;
    Case cases[] = {
        {nested(limit), true},
        {nested(limit + 1), false},
        {nested(limit, R"({"a":)", "}"), true},
        {nested(limit + 1, R"({"a":)", "}"), false},
        {nested(200000), false},
        {nested(200000, R"({"rank":)", "}"), false},
        {"[" + nested(200000) + ",2]", false},
        // Unclosed: refused for its depth or its syntax, never read.
        {std::string(300000, '['), false},
        // Brackets inside strings are text, not nesting.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
    };
    int tried = 0, refused = 0;
    for (auto& c : cases) {
        std::string why;
        auto j = engine::parseJson(c.text, &why);
        ++tried;
        refused += !j;
        EXPECT_EQ(j.has_value(), c.ok) << c.text.substr(0, 40) << " gave: " << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
        } else if (j) {
            // What is accepted can be dumped: nothing recursive meets a deep tree.
            EXPECT_FALSE(j->dump().empty());
        }
    }
    std::printf("JSON nesting: %d texts tried, %d refused, none crashed\n", tried, refused);
}

TEST(JsonParse, TooDeepSaysWhere) {
    std::string why;
    EXPECT_FALSE(engine::parseJson("{\"a\":\n  " + nested(300000) + "}", &why));
    EXPECT_EQ(why, "nested deeper than 256 levels at line 2, column " + std::to_string(2 + 256));
}

TEST(JsonParse, SyntaxErrorsGiveLineAndColumnButNeverTheText) {
    struct Case {
        std::string text;
        bool comments;
        std::string reason;
    };
    // Columns count from 1 and name the offending character: in the first text column 27 is the
    // "o" of oops, in the second column 9 is the brace after the comma.
    Case cases[] = {
        {"{\n  \"adKey\": \"TOPSECRET-77\" oops\n}", false, "not JSON: syntax error at line 2, column 27"},
        {"{\"a\": 1,}", false, "not JSON: syntax error at line 1, column 9"},
        {"// note\n{\"a\": 1}", false, "not JSON: syntax error at line 1, column 1"},
        {"", false, "not JSON: syntax error at line 1, column 1"},
    };
    for (auto& c : cases) {
        std::string why;
        EXPECT_FALSE(engine::parseJson(c.text, &why, c.comments));
        EXPECT_EQ(why, c.reason) << c.text;
        EXPECT_EQ(why.find("TOPSECRET"), std::string::npos);
    }
}

TEST(JsonParse, CommentsOnlyWhenAskedFor) {
    std::string text = "// settings\n{\"a\": /* one */ 1}";
    EXPECT_FALSE(engine::parseJson(text, nullptr));
    auto j = engine::parseJson(text, nullptr, /*allowComments=*/true);
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["a"], 1);
}

}  // namespace
