/*
 * Turns numbers into display text and fills or edits text templates, with no state kept between
 * calls. Both whole-number formatters settle the sign first and hand bare digits to one grouping
 * helper. The float and double general forms share one routine and differ only in their digit
 * limit. Pattern filling and replacement each go through the text once, left to right, so inserted
 * text is not scanned again.
 */
#include "platform/core/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace engine::fmt {

// Expects digits only: a sign would be counted as a digit, so callers add it afterwards. A comma
// follows a digit when a multiple of three remains: in "12345" three remain after the 2, giving
// "12,345".
static std::string group(std::string digits) {
    std::string out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[size_t(i)];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

std::string N0(int64_t v) {
    bool neg = v < 0;
    // Negating the lowest int64_t would overflow, so one is added before negation and again after,
    // in unsigned arithmetic.
    uint64_t mag = neg ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    return (neg ? "-" : "") + group(std::to_string(mag));
}

std::string N0(double v) {
    double r = std::round(v);  // half away from zero
    if (!std::isfinite(r)) return std::isnan(r) ? "NaN" : (r < 0 ? "-Infinity" : "Infinity");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(r));
    // -0.4 rounds to negative zero, which is not below 0, so it prints "0" without a sign.
    return (r < 0 ? "-" : "") + group(buf);
}

std::string F2(double v) {
    char buf[64];
    // Half away from zero on the decimal value, like the engine's formatter.
    double scaled = std::round(v * 100.0) / 100.0;
    std::snprintf(buf, sizeof buf, "%.2f", scaled);
    std::string s = buf;
    // A small negative such as -0.001 rounds to negative zero, which printf writes with its sign.
    if (s == "-0.00") s = "0.00";
    return s;
}

std::string MinutesSeconds(int total) {
    if (total < 0) total = 0;
    // Whole hours drop out here: 3665 seconds gives "01:05".
    int m = (total / 60) % 60;
    int s = total % 60;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", m, s);
    return buf;
}

static std::string general(double v, int digits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, v);
    std::string s = buf;
    // "1E+10" style like the engine: E+XX with at least two exponent digits.
    auto e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        std::string ex = s.substr(e + 1);
        char sign = ex[0];
        std::string num = ex.substr(1);
        while (num.size() > 2 && num[0] == '0') num.erase(0, 1);
        while (num.size() < 2) num = "0" + num;
        s = mant + "E" + sign + num;
    }
    return s;
}

std::string General(float v) {
    // Seven digits hide the widening error: 0.1f prints as 0.1, not 0.100000001490116.
    return general(double(v), 7);
}
std::string General(double v) {
    return general(v, 15);
}

std::string Format(std::string_view pattern, std::initializer_list<std::string> args) {
    std::string out;
    std::vector<std::string> a(args);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close == std::string_view::npos) {
                out.append(pattern.substr(i));
                break;
            }
            std::string idx(pattern.substr(i + 1, close - i - 1));
            char* end = nullptr;
            long n = std::strtol(idx.c_str(), &end, 10);
            // The whole text between the braces must be a valid index, otherwise the placeholder
            // is copied unchanged. The empty check matters because strtol reads "{}" as 0.
            if (end && *end == '\0' && !idx.empty() && n >= 0 && size_t(n) < a.size())
                out += a[size_t(n)];
            else
                out.append(pattern.substr(i, close - i + 1));
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty search text matches at every position, so the loop would not end.
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Stepping over the inserted text lets "a" become "aa" without matching its own output.
        pos += to.size();
    }
    return text;
}

}  // namespace engine::fmt
