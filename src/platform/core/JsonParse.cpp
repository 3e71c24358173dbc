#include "platform/core/JsonParse.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
std::string position(std::string_view text, size_t byte) {
    // The parser counts bytes from 1 up to the one it stopped at.
    size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::string_view before = text.substr(0, at);
    size_t line = 1 + size_t(std::count(before.begin(), before.end(), '\n'));
    size_t lineStart = before.rfind('\n');
    size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
// Where the text first nests deeper than the limit, counting brackets outside strings and comments.
// Scene files are most of what is parsed at start, so the scan skips to the next byte that matters.
size_t tooDeepAt(std::string_view text, bool comments) {
    static constexpr auto kMatters = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : std::string_view("\"[]{}/")) t[c] = true;
        return t;
    }();
    int depth = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (!kMatters[static_cast<unsigned char>(c)]) continue;
        if (c == '"') {
            // The closing quote is the first one after an even run of backslashes.
            size_t q = i;
            for (;;) {
                q = text.find('"', q + 1);
                if (q == std::string_view::npos) return n;
                size_t slashes = 0;
                while (text[q - 1 - slashes] == '\\') ++slashes;
                if (slashes % 2 == 0) break;
            }
            i = q;
        } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '/') {
            i = std::min(text.find('\n', i), n);
        } else if (comments && c == '/' && i + 1 < n && text[i + 1] == '*') {
            i = std::min(text.find("*/", i + 2), n);
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return n;
}
}  // namespace

std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error, bool allowComments) {
    using nlohmann::json;
    struct TooDeep {};
    // Stops the parser where the text goes too deep, so a deep text costs no more than the limit.
    json::parser_callback_t limit = [](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            throw TooDeep{};
        return true;
    };
    try {
        // Within the limit the check would never stop the parser, which builds faster without it.
        if (tooDeepAt(text, allowComments) == text.size())
            return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, allowComments);
        return json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/true, allowComments);
    } catch (const TooDeep&) {
        if (error)
            *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
                     position(text, tooDeepAt(text, allowComments) + 1);
    } catch (const json::parse_error& e) {
        if (error) *error = "not JSON: syntax error at " + position(text, e.byte);
    }
    return std::nullopt;
}

}  // namespace engine
