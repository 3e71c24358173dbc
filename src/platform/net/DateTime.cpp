#include "platform/net/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : d[m - 1];
}

// Offset of this device's local time from UTC at a UTC instant, in milliseconds.
int64_t localOffsetMs(int64_t utcMs) {
    std::time_t t = std::time_t(utcMs / 1000);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return int64_t(tm.tm_gmtoff) * 1000;
}

struct Cursor {
    std::string_view s;
    size_t i = 0;
    bool end() const { return i >= s.size(); }
    char peek() const { return end() ? '\0' : s[i]; }
    bool digits(int n, int& out) {
        out = 0;
        for (int k = 0; k < n; ++k) {
            if (end() || s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i++] - '0');
        }
        return true;
    }
    bool eat(char c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
};
}  // namespace

DateTime DateTime::UtcNow() {
    using namespace std::chrono;
    return {duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(), Kind::Utc};
}

DateTime DateTime::Now() {
    DateTime u = UtcNow();
    return {u.ms + localOffsetMs(u.ms), Kind::Local};
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    // Surrounding white space is tolerated, as the invariant parse does.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    Cursor c{text};
    int y, mo, d, h = 0, mi = 0, sec = 0;
    int64_t fracMs = 0;
    if (!c.digits(4, y) || !c.eat('-') || !c.digits(2, mo) || !c.eat('-') || !c.digits(2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) return std::nullopt;
    if (c.eat('T') || c.eat(' ')) {
        if (!c.digits(2, h) || !c.eat(':') || !c.digits(2, mi)) return std::nullopt;
        if (c.eat(':')) {
            if (!c.digits(2, sec)) return std::nullopt;
            if (c.eat('.')) {
                int n = 0, scale = 100;
                while (!c.end() && c.peek() >= '0' && c.peek() <= '9') {
                    if (scale > 0) fracMs += (c.peek() - '0') * scale;
                    scale /= 10;
                    ++c.i;
                    ++n;
                }
                if (n == 0 || n > 9) return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
    }
    int64_t clock =
        (daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + sec) * 1000 + fracMs;
    if (c.end()) return DateTime{clock, Kind::Unspecified};
    if (c.eat('Z') || c.eat('z')) {
        if (!c.end()) return std::nullopt;
        return DateTime{clock, Kind::Utc};
    }
    char sign = c.peek();
    if (sign != '+' && sign != '-') return std::nullopt;
    ++c.i;
    int oh = 0, om = 0;
    if (!c.digits(2, oh)) return std::nullopt;
    if (c.eat(':')) {
        if (!c.digits(2, om)) return std::nullopt;
    } else if (!c.end() && !c.digits(2, om)) {
        return std::nullopt;
    }
    if (!c.end() || oh > 14 || om > 59) return std::nullopt;
    int64_t offset = (int64_t(oh) * 60 + om) * 60000 * (sign == '-' ? -1 : 1);
    int64_t utc = clock - offset;
    return DateTime{utc + localOffsetMs(utc), Kind::Local};
}

std::string DateTime::toIso() const {
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    int64_t rest = ms - secs * 1000;
    std::time_t t = std::time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];  // room for any int fields, so the compiler can prove no truncation
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%s", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(rest), kind == Kind::Utc ? "Z" : "");
    return buf;
}

}  // namespace engine
