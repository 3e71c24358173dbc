#pragma once
// A date and time as the game server sends it: a clock value in milliseconds since 1970-01-01 00:00 and
// the kind of clock it is on. One ISO 8601 parser serves the REST replies and the socket events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct DateTime {
    enum class Kind { Unspecified, Utc, Local };
    int64_t ms = 0;  // the raw clock value; 0 is the empty ("zero") date
    Kind kind = Kind::Unspecified;

    static DateTime UtcNow();
    static DateTime Now();  // the device's local clock
    static DateTime FromUtc(int64_t utcMs) { return {utcMs, Kind::Utc}; }

    // Culture-neutral parse of "YYYY-MM-DD" with an optional time "THH:MM[:SS[.fraction]]" (or a space
    // for the "T") and an optional zone: "Z" gives a UTC time, an offset ("+02:00", "-0530", "+01") the
    // matching local time of this device, no zone an unspecified time. Anything else is nullopt.
    static std::optional<DateTime> ParseIso(std::string_view text);

    // "2024-03-01T10:20:30.000Z"-like text of the clock value, for logs and tests.
    std::string toIso() const;

    // Difference of raw clock values, whatever their kinds.
    friend int64_t operator-(const DateTime& a, const DateTime& b) { return a.ms - b.ms; }
    bool operator==(const DateTime&) const = default;
};

}  // namespace engine
