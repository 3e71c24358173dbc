/*
 * Holds typed settings in memory and keeps them in prefs.json, where each entry carries its type
 * beside its value. Setters and deletes change only the map; nothing reaches the disk until Save.
 * open replaces the map with the file's contents and puts a copy aside when something in it cannot
 * be read. Two locks are at work: mutex_ guards the map between threads, and DirLock, taken after
 * it, guards the files between processes.
 */
#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Not owned: whoever calls setInstance keeps the object alive while it is set. Null selects the
// fallback store in instance.
KeyValueStore* current = nullptr;

// Serialises saves of processes sharing one data directory.
class DirLock {
  public:
    // Waits until the lock is free. A second DirLock on the same path in this process would wait
    // for the first, so no holder may call code that takes another.
    explicit DirLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~DirLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }

  private:
    int fd_ = -1;
};

// prefs.json.tmp.<pid>: a save being written; one left behind is from a process that died saving.
const char* const kTempInfix = ".tmp.";
}  // namespace

void KeyValueStore::removeStaleTempFiles() {
    // Saves write their temporary file under the lock, so holding it, every one found is stale.
    DirLock dirLock(path_ + ".lock");
    // Only names ending in digits after the prefix count: prefs.json.tmp.4711 is removed,
    // prefs.json.tmp.old is kept.
    fs::path dir = fs::path(path_).parent_path();
    std::string prefix = fs::path(path_).filename().string() + kTempInfix;
    std::error_code ec;
    int removed = 0;
    for (auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        std::error_code rmEc;
        // A failed removal is just not counted, and the loop goes on to the next file.
        if (e.is_regular_file(rmEc) && fs::remove(e.path(), rmEc)) ++removed;
    }
    if (removed > 0)
        Log::info("Removed " + std::to_string(removed) + " temporary file(s) left by interrupted saves in " +
                  dir.string());
}

KeyValueStore& KeyValueStore::instance() {
    // The fallback has no path unless it is opened, so its Save succeeds without writing.
    static KeyValueStore fallback;
    return current ? *current : fallback;
}
void KeyValueStore::setInstance(KeyValueStore* s) {
    current = s;
}

namespace {
// One saved entry, or nullopt with the reason it cannot be read.
template <class Value>
std::optional<Value> readEntry(const nlohmann::json& v, std::string& why) {
    // The order matters: indexing a const JSON object with an absent key is undefined, so contains
    // comes before each lookup.
    if (!v.is_object() || !v.contains("type") || !v.contains("value") || !v["type"].is_string()) {
        why = "not an entry of type and value";
        return std::nullopt;
    }
    const std::string t = v["type"].get<std::string>();
    const nlohmann::json& x = v["value"];
    if (t == "int") {
        // Out of range would wrap into some other number; the entry is unreadable instead.
        bool whole = x.is_number_integer() || (x.is_number_float() && std::isfinite(x.get<double>()) &&
                                               x.get<double>() == std::floor(x.get<double>()));
        // The range is tested on the JSON number, before the conversion. 3.0 is accepted as 3,
        // while 3.5 and 2147483648 are refused.
        if (whole && x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max())
            return Value{Value::Kind::Int, x.get<int>()};
        why = "not a 32-bit integer";
    } else if (t == "float") {
        // Compared as double, since 1e39 is a valid JSON number but too large for a float.
        if (x.is_number() && std::fabs(x.get<double>()) <= double(std::numeric_limits<float>::max()))
            return Value{Value::Kind::Float, 0, x.get<float>()};
        why = "not a finite single-precision number";
    } else if (t == "string") {
        if (x.is_string()) return Value{Value::Kind::Text, 0, 0, x.get<std::string>()};
        why = "not a text";
    } else {
        why = "unknown type";
    }
    return std::nullopt;
}
}  // namespace

// Returns false when all or part of the file was unreadable; the store can be used either way,
// with the entries that did read.
bool KeyValueStore::open(const std::string& dir) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    createPrivateDirectory(dir, ec);
    path_ = (fs::path(dir) / "prefs.json").string();
    values_.clear();
    // Needs path_ from above, and has to give up its directory lock before saveLocked below takes
    // it again.
    removeStaleTempFiles();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return true;  // first start
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string why;
    auto j = parseJson(ss.str(), &why);
    if (j && !j->is_object()) why = "not an object";
    std::vector<std::string> bad;
    if (j && j->is_object()) {
        for (auto& [k, v] : j->items()) {
            std::string entryWhy;
            if (auto val = readEntry<Value>(v, entryWhy))
                values_[k] = *val;
            else
                bad.push_back("\"" + k + "\" " + entryWhy);
        }
        if (bad.empty()) return true;
    }
    // The time in the name keeps copies set aside in different seconds from replacing each other.
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    // No bad entries at this point means the file as a whole failed: it did not parse, or its top
    // level is not an object.
    if (bad.empty()) {
        values_.clear();
        fs::rename(path_, aside, ec);
        Log::error("The save file " + path_ + " could not be read (" + why + "); it was kept as " + aside +
                   " and the game starts from defaults.");
        return false;
    }
    // Keep every entry that reads: the copy aside holds the file as it was, the save the rest.
    std::string list;
    for (auto& b : bad) list += (list.empty() ? "" : ", ") + b;
    fs::copy_file(path_, aside, fs::copy_options::overwrite_existing, ec);
    Log::error("The save file " + path_ + " has entries that could not be read (" + list +
               "); it was kept as " + aside + " and those entries start from defaults.");
    // Saving replaces the original, so it waits for a successful copy; otherwise the unreadable
    // entries would be lost. mutex_ is already held, hence saveLocked and not Save.
    if (!ec) saveLocked();
    return false;
}

// The kind has to match as well as the key: a value stored by SetFloat reads as def here, with no
// conversion.
int KeyValueStore::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Value::Kind::Int ? it->second.i : def;
}
float KeyValueStore::GetFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Value::Kind::Float ? it->second.f : def;
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && it->second.kind == Value::Kind::Text ? it->second.s : def;
}
void KeyValueStore::SetInt(const std::string& key, int v) {
    std::lock_guard lock(mutex_);
    // Replaces the whole entry, so a key that held a text becomes an int.
    values_[key] = Value{Value::Kind::Int, v};
}
void KeyValueStore::SetFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        // JSON has no infinity: written, it would come back unreadable.
        Log::warning("The setting \"" + key + "\" was not changed: " + std::to_string(v) +
                     " is not a finite number.");
        return;
    }
    std::lock_guard lock(mutex_);
    values_[key] = Value{Value::Kind::Float, 0, v};
}
void KeyValueStore::SetString(const std::string& key, const std::string& v) {
    std::lock_guard lock(mutex_);
    values_[key] = Value{Value::Kind::Text, 0, 0, v};
}
bool KeyValueStore::HasKey(const std::string& key) const {
    // True for any kind, so a getter of another kind can still return its default for this key.
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}
void KeyValueStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}
void KeyValueStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

// Gives bare values, such as 5, where the save file has an object with type int and value 5. open
// would reject this form.
nlohmann::json KeyValueStore::toJson() const {
    std::lock_guard lock(mutex_);
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (v.kind == Value::Kind::Int)
            j[k] = v.i;
        else if (v.kind == Value::Kind::Float)
            j[k] = v.f;
        else
            j[k] = v.s;
    }
    return j;
}

bool KeyValueStore::Save() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

// The caller must hold mutex_. The text goes to a temporary file that is then renamed over the old
// save, so an interrupted save leaves the previous file whole.
bool KeyValueStore::saveLocked() {
    if (path_.empty()) return true;  // in-memory store
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (v.kind == Value::Kind::Int)
            j[k] = {{"type", "int"}, {"value", v.i}};
        else if (v.kind == Value::Kind::Float)
            j[k] = {{"type", "float"}, {"value", v.f}};
        else
            j[k] = {{"type", "string"}, {"value", v.s}};
    }
    // A text that is not UTF-8 gets replacement characters rather than losing the whole save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // Held until the function returns, so that another process's cleanup cannot remove the
    // temporary file before the rename.
    DirLock dirLock(path_ + ".lock");
    std::string tmp = path_ + kTempInfix + std::to_string(::getpid());
    // O_TRUNC empties a leftover file if an earlier process had the same id.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::error("Could not save settings to " + tmp + ": " + std::strerror(errno));
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    // write may take only part of the data: if 4096 of 5000 bytes go out, the next pass sends the
    // other 904.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            Log::error("Could not save settings: " + std::string(std::strerror(errno)));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the new name on an
    // incomplete file.
    bool ok = ::fsync(fd) == 0;
    // close stands first so that it runs even when fsync failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::error("Could not save settings to " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open the directory does not fail the save.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
