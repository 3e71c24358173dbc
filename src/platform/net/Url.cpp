/*
 * Decides whether an address may be contacted and splits it into the parts a connection needs.
 * parseAllowedUrl lets curl parse the text, reads the parts back through getPart, and applies the
 * rules in turn: a scheme and a host, no credentials, a scheme of the wanted family, and loopback
 * only for the unencrypted one. The first rule broken ends the parse with a reason.
 * EscapeQueryValue stands apart and prepares values for a query string.
 */
#include "platform/net/Url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace engine {

namespace {
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
// Owns a string that curl allocated, so that each return from getPart releases it.
struct CurlStr {
    char* p = nullptr;
    ~CurlStr() { curl_free(p); }
};

// Changes ASCII letters only, whatever the locale.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    return s;
}

// Returns false and leaves out untouched when the address lacks the part.
bool getPart(CURLU* u, CURLUPart part, std::string& out, unsigned flags = 0) {
    CurlStr s;
    if (curl_url_get(u, part, &s.p, flags) != CURLUE_OK || !s.p) return false;
    out = s.p;
    return true;
}
}  // namespace

bool isLoopbackHost(std::string_view host) {
    std::string h = lower(std::string(host));
    if (h == "localhost") return true;
    if (h == "[::1]") return true;
    in_addr addr{};
    if (inet_pton(AF_INET, h.c_str(), &addr) == 1) return (ntohl(addr.s_addr) >> 24) == 127;
    return false;
}

std::optional<ParsedUrl> parseAllowedUrl(const std::string& url, std::string_view family,
                                         std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ParsedUrl> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return fail("out of memory");
    // The flag lets curl parse schemes it cannot transfer itself; the check against the family
    // below decides which are accepted.
    CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return fail("malformed address '" + url + "': " + curl_url_strerror(rc));

    ParsedUrl p;
    if (!getPart(u.get(), CURLUPART_SCHEME, p.scheme)) return fail("address without a scheme: '" + url + "'");
    p.scheme = lower(p.scheme);
    if (!getPart(u.get(), CURLUPART_HOST, p.host) || p.host.empty())
        return fail("address without a host: '" + url + "'");
    std::string user;
    if (getPart(u.get(), CURLUPART_USER, user))
        return fail("address with credentials refused: '" + url + "'");

    // The family "ws" gives "ws" and "wss".
    const std::string plain(family), secure = std::string(family) + "s";
    if (p.scheme != plain && p.scheme != secure)
        return fail("scheme '" + p.scheme + "' not allowed (" + plain + ":// or " + secure + "://): '" + url +
                    "'");
    if (p.scheme == plain && !isLoopbackHost(p.host))
        return fail(plain + ":// is allowed only for loopback hosts, use " + secure + ":// for '" + p.host +
                    "'");

    std::string port;
    if (getPart(u.get(), CURLUPART_PORT, port)) {
        p.port = std::atoi(port.c_str());
    } else {
        // curl reports a port only when the address names one.
        p.port = p.secure() ? 443 : 80;
    }
    std::string path, query;
    getPart(u.get(), CURLUPART_PATH, path);
    if (path.empty()) path = "/";
    p.target = path;
    if (getPart(u.get(), CURLUPART_QUERY, query)) p.target += "?" + query;
    getPart(u.get(), CURLUPART_URL, p.normalized);
    return p;
}

std::string EscapeQueryValue(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, in which every byte becomes three characters.
    out.reserve(value.size() * 3);
    // Unsigned, because a negative char would index outside hex. Bytes are encoded one by one: "a
    // b&" gives "a%20b%26".
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace engine
