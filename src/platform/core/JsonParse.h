#pragma once
// Parsing JSON text from outside (server replies, socket packets, settings, saves, scene files, scripts).
// Nesting is limited while parsing, before the tree is built: nlohmann-json dumps, compares and copies
// recursively, so a tree nested deep enough overflows the stack in whatever touches it next.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Deepest nesting of arrays and objects accepted.
inline constexpr int kMaxJsonDepth = 256;

// Parses a whole text as JSON; nullopt with the reason when it is not JSON or is nested deeper than
// kMaxJsonDepth. A syntax error is reported by line and column, never by the text around it (settings
// hold keys). Comments are accepted only when asked for.
std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error,
                                        bool allowComments = false);

}  // namespace engine
