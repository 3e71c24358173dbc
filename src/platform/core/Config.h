#pragma once
// Settings of the game: assets/config.json, overridden by environment variables
// (BRANCHBIRDS_<KEY>, key upper-cased) and then by command-line `--set key=value`.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Config {
  public:
    // Loads the file; an unreadable or malformed file is an error message, and the defaults stay.
    static std::string loadFile(const std::string& path);
    static void applyEnvironment();
    // "key=value"; numbers and true/false are parsed as such. Returns an error message or "".
    static std::string applyOverride(const std::string& assignment);

    static std::string getString(const std::string& key, const std::string& def = "");
    // A number from `min` to `max`. A value that is not one (not a number, not finite, out of range) is
    // refused with a warning, once per key, and `def` is used instead.
    static double getNumber(const std::string& key, double def, double min, double max);
    static bool getBool(const std::string& key, bool def = false);
    static bool has(const std::string& key);
    static void set(const std::string& key, nlohmann::json value);
    static void reset();
    static const nlohmann::json& all();

    // Where saves, logs and caches go.
    static const std::string& dataDir();
    static void setDataDir(const std::string& dir);
    static const std::string& assetsDir();
    static void setAssetsDir(const std::string& dir);
};

}  // namespace engine
