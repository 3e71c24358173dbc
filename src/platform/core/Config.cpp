/*
 * Keeps all settings in one process-wide JSON object that loading, environment variables and
 * overrides write into key by key, so the later call wins. Text from the environment and command
 * line becomes a bool, integer, real number or string through parseScalar(). Getters convert on
 * reading and fall back to the caller's default. Load the file before applying the environment,
 * because variable names are matched against keys already present.
 */
#include "platform/core/Config.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/Format.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"

extern char** environ;

namespace engine {

namespace {
nlohmann::json& values() {
    static nlohmann::json v = nlohmann::json::object();
    return v;
}
std::string& dataDirRef() {
    static std::string d;
    return d;
}
std::string& assetsDirRef() {
    static std::string d = GAME_ASSETS_DIR;
    return d;
}
std::set<std::string>& warnedKeys() {
    static std::set<std::string> k;
    return k;
}
// Whole text as a number; "nan", "inf" and values out of the type's range are not numbers here.
std::optional<long long> wholeInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old value must be cleared for the range test below
    // to mean anything.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return v;
}
std::optional<double> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}
nlohmann::json parseScalar(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    // Integers go first so that "5" stays an integer; "1e3" stops at the e there and becomes the
    // real number 1000.
    if (auto i = wholeInteger(text)) return *i;
    if (auto d = wholeNumber(text)) return *d;
    return text;
}
}  // namespace

std::string Config::loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto j = parseJson(ss.str(), &why, /*allowComments=*/true);
    if (!j) return path + ": " + why;
    if (!j->is_object()) return path + ": expected an object";
    // Merges at the top level only: a nested object replaces the old one whole, and keys not in
    // the file stay. Nothing is changed before this point, so a failed load keeps the old
    // settings.
    for (auto& [k, v] : j->items()) values()[k] = v;
    return "";
}

void Config::applyEnvironment() {
    const std::string prefix = "BRANCHBIRDS_";
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        if (kv.rfind(prefix, 0) != 0) continue;
        auto eq = kv.find('=');
        if (eq == std::string::npos) continue;
        // For BRANCHBIRDS_PORT=80 the prefix has 12 characters and the equals sign is at 16, so
        // the key is the 4 characters PORT. Later equals signs stay in the value.
        std::string key = kv.substr(prefix.size(), eq - prefix.size());
        std::string value = kv.substr(eq + 1);
        // Match an existing key case-insensitively, so BRANCHBIRDS_GAMESERVERURL sets gameServerUrl.
        std::string match = key;
        for (auto& [k, _] : values().items()) {
            std::string up = k;
            for (auto& ch : up) ch = char(std::toupper((unsigned char)ch));
            if (up == key) match = k;
        }
        // With no match the key is stored as spelled in the variable.
        values()[match] = parseScalar(value);
    }
}

std::string Config::applyOverride(const std::string& a) {
    auto eq = a.find('=');
    if (eq == std::string::npos || eq == 0) return "expected key=value, got \"" + a + "\"";
    values()[a.substr(0, eq)] = parseScalar(a.substr(eq + 1));
    return "";
}

std::string Config::getString(const std::string& key, const std::string& def) {
    auto it = values().find(key);
    if (it == values().end()) return def;
    if (it->is_string()) return it->get<std::string>();
    // Other kinds come back as JSON text, such as "true" or "5".
    return it->dump();
}
double Config::getNumber(const std::string& key, double def, double min, double max) {
    auto it = values().find(key);
    if (it == values().end()) return def;
    std::optional<double> v;
    if (it->is_number())
        v = it->get<double>();
    else if (it->is_string())
        v = wholeNumber(it->get<std::string>());
    // A numeric string such as "30" is accepted, while a bool yields no number and gets the
    // default.
    if (v && std::isfinite(*v) && *v >= min && *v <= max) return *v;
    if (warnedKeys().insert(key).second)
        Log::warning("The setting " + key + " must be a number from " + fmt::General(min) + " to " +
                     fmt::General(max) + "; using " + fmt::General(def) + ".");
    return def;
}
bool Config::getBool(const std::string& key, bool def) {
    auto it = values().find(key);
    if (it == values().end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return it->get<std::string>() == "true" || it->get<std::string>() == "1";
    return def;
}
bool Config::has(const std::string& key) {
    return values().contains(key);
}
void Config::set(const std::string& key, nlohmann::json value) {
    values()[key] = std::move(value);
    // A new value may warn again if it too is refused.
    warnedKeys().erase(key);
}
void Config::reset() {
    values() = nlohmann::json::object();
    warnedKeys().clear();
}
const nlohmann::json& Config::all() {
    return values();
}

const std::string& Config::dataDir() {
    return dataDirRef();
}
void Config::setDataDir(const std::string& d) {
    dataDirRef() = d;
}
const std::string& Config::assetsDir() {
    return assetsDirRef();
}
void Config::setAssetsDir(const std::string& d) {
    assetsDirRef() = d;
}

}  // namespace engine
