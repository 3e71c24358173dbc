/*
 * Checks which URLs the engine lets through and how it splits and escapes them. parseAllowedUrl
 * takes a URL, a scheme family and an optional string for the reason, and gives a parsed value or
 * nothing. EscapeQueryValue is tested apart from it, as a pure text function. The tests share no
 * state and need no network.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace {

TEST(Url, AllowsHttpOnlyForLoopbackAndHttpsAnywhere) {
    struct Case {
        const char* url;
        const char* family;
        bool allowed;
    };
    // The family "http" also takes https, and "ws" takes wss. The look-alike rows show that the
    // whole host counts: 127.0.0.1.example.org starts like a loopback address but is refused.
    const Case cases[] = {
        {"http://127.0.0.1:3000/users/register?x=1", "http", true},
        {"http://127.8.9.10/", "http", true},
        {"http://localhost:8080", "http", true},
        {"http://LOCALHOST/", "http", true},
        {"http://[::1]:3000/", "http", true},
        {"https://games.example.org/users", "http", true},
        {"http://games.example.org/", "http", false},
        {"http://128.0.0.1/", "http", false},
        {"http://10.0.0.1/", "http", false},
        {"http://127.0.0.1.example.org/", "http", false},
        {"http://localhost.example.org/", "http", false},
        {"http://[::2]/", "http", false},
        {"http://user:pw@127.0.0.1/", "http", false},
        {"ftp://127.0.0.1/", "http", false},
        {"file:///etc/passwd", "http", false},
        {"ws://127.0.0.1:3000", "http", false},
        {"not a url", "http", false},
        {"", "http", false},
        {"ws://127.0.0.1:3000", "ws", true},
        {"wss://games.example.org", "ws", true},
        {"ws://games.example.org", "ws", false},
        {"https://games.example.org", "ws", false},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a reason left by an earlier refusal cannot satisfy the check
        // below.
        std::string why;
        auto p = engine::parseAllowedUrl(c.url, c.family, &why);
        EXPECT_EQ(p.has_value(), c.allowed) << c.url << " " << why;
        if (!c.allowed) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

TEST(Url, ParsesPortsAndTargets) {
    auto p = engine::parseAllowedUrl("wss://games.example.org", "ws", nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->port, 443);
    EXPECT_EQ(p->target, "/");
    EXPECT_TRUE(p->secure());
    // The target keeps the query and its %20 as written, undecoded.
    p = engine::parseAllowedUrl("http://127.0.0.1:3000/users/startGame?userID=a%20b&level=3", "http",
                                nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->port, 3000);
    EXPECT_EQ(p->host, "127.0.0.1");
    EXPECT_EQ(p->target, "/users/startGame?userID=a%20b&level=3");
}

TEST(Url, EscapesQueryValuesAsRfc3986Components) {
    struct Case {
        std::string in, out;
    };
    // Input is taken as raw bytes: "%41" is escaped again, and the two UTF-8 bytes of one letter
    // give two escapes. The explicit length 5 keeps the zero byte inside the string.
    const Case cases[] = {
        {"plain-Name_1.~", "plain-Name_1.~"},
        {"a&b=c d#e", "a%26b%3Dc%20d%23e"},
        {"1+1?/", "1%2B1%3F%2F"},
        {"%41", "%2541"},
        {"\xc3\xa7", "%C3%A7"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::EscapeQueryValue(c.in), c.out) << c.in;
}

}  // namespace
