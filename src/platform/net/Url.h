#pragma once
// Addresses the game may contact: parsed with curl's URL parser (the same one the HTTP client uses), so
// what we check is what gets connected to. Plain "http" and "ws" are allowed only for loopback hosts
// (the development server); "https" and "wss" for any host.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ParsedUrl {
    std::string scheme;  // lower case
    std::string host;    // as curl normalises it; IPv6 in brackets
    int port = 0;        // the scheme's default when the address names none
    std::string target;  // path and query, "/" at least
    std::string normalized;
    bool secure() const { return scheme == "https" || scheme == "wss"; }
};

// Parses and checks an address for the given family of schemes ("http" accepts http/https, "ws" accepts
// ws/wss). Returns nullopt with the reason in `error` when it is malformed or not allowed.
std::optional<ParsedUrl> parseAllowedUrl(const std::string& url, std::string_view family, std::string* error);

// 127.0.0.0/8, "localhost" and [::1].
bool isLoopbackHost(std::string_view host);

// Percent-encodes a query value as an RFC 3986 query component: everything but the unreserved
// characters (letters, digits, "-", ".", "_", "~") becomes %XX, so "&", "=", "#", "+" and space in a
// value can never change the query's shape.
std::string EscapeQueryValue(std::string_view value);

}  // namespace engine
