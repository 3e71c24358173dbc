#pragma once
// Number and text formats the game's texts use. Culture: invariant English (comma group separator,
// dot decimal point) whatever the system locale, so texts and logs read the same everywhere.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::fmt {

std::string N0(int64_t v);                     // 12,345
std::string N0(double v);                      // rounded half away from zero, then grouped
std::string F2(double v);                      // 12.35
std::string MinutesSeconds(int totalSeconds);  // "mm\:ss": 01:05, hours dropped
std::string General(float v);   // at most 7 significant digits, like the engine's float ToString
std::string General(double v);  // at most 15 significant digits
// Replaces {0}, {1}... by the arguments.
std::string Format(std::string_view pattern, std::initializer_list<std::string> args);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace engine::fmt
