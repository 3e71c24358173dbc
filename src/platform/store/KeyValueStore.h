#pragma once
// The key-value store of settings and progress: integers, floats and texts with a default for missing
// keys, saved explicitly. A save is atomic and durable; a corrupt file is kept aside, never replaced
// silently. `KeyValueStore::instance()` is the engine's documented singleton.
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

class KeyValueStore {
  public:
    // An in-memory store (no file) until open() is called.
    KeyValueStore() = default;

    // Loads <dir>/prefs.json, creating <dir> private to the player, and removes temporary files that
    // interrupted saves left. A file that cannot be parsed is renamed to prefs.json.corrupt-<time>, the
    // error is logged and the store starts empty. When only some entries cannot be read, those are
    // reported and left out, the file is copied to prefs.json.corrupt-<time> and the rest saved. The
    // return value says whether it loaded cleanly.
    bool open(const std::string& dataDir);
    const std::string& path() const { return path_; }

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetInt(const std::string& key, int v);
    void SetFloat(const std::string& key, float v);
    void SetString(const std::string& key, const std::string& v);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes a temporary file, flushes it to disk, renames it over the save; false (and logged) on failure.
    bool Save();

    nlohmann::json toJson() const;

    static KeyValueStore& instance();
    // Replaces the singleton (tests and the app set theirs up).
    static void setInstance(KeyValueStore* store);

  private:
    bool saveLocked();
    void removeStaleTempFiles();
    struct Value {
        enum class Kind { Int, Float, Text } kind;
        int i = 0;
        float f = 0;
        std::string s;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    std::string path_;
};

}  // namespace engine
