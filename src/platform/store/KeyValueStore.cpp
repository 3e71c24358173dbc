#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
KeyValueStore* current = nullptr;

// Serialises saves of processes sharing one data directory.
class DirLock {
  public:
    explicit DirLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
}  // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore fallback;
    return current ? *current : fallback;
}
void KeyValueStore::setInstance(KeyValueStore* s) {
    current = s;
}

bool KeyValueStore::open(const std::string& dir) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    path_ = (fs::path(dir) / "prefs.json").string();
    values_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return true;  // first start
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string why;
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto& [k, v] : j.items()) {
            if (!v.is_object() || !v.contains("type") || !v.contains("value"))
                throw std::runtime_error("bad entry " + k);
            std::string t = v["type"].get<std::string>();
            Value val{Value::Kind::Int};
            if (t == "int")
                val = Value{Value::Kind::Int, v["value"].get<int>()};
            else if (t == "float")
                val = Value{Value::Kind::Float, 0, v["value"].get<float>()};
            else if (t == "string")
                val = Value{Value::Kind::Text, 0, 0, v["value"].get<std::string>()};
            else
                throw std::runtime_error("bad type of " + k);
            values_[k] = val;
        }
        return true;
    } catch (const std::exception& e) {
        why = e.what();
    }
    values_.clear();
    auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    fs::rename(path_, aside, ec);
    Log::error("The save file " + path_ + " could not be read (" + why + "); it was kept as " + aside +
               " and the game starts from defaults.");
    return false;
}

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
    values_[key] = Value{Value::Kind::Int, v};
}
void KeyValueStore::SetFloat(const std::string& key, float v) {
    std::lock_guard lock(mutex_);
    values_[key] = Value{Value::Kind::Float, 0, v};
}
void KeyValueStore::SetString(const std::string& key, const std::string& v) {
    std::lock_guard lock(mutex_);
    values_[key] = Value{Value::Kind::Text, 0, 0, v};
}
bool KeyValueStore::HasKey(const std::string& key) const {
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
    std::string text = j.dump(2);
    DirLock dirLock(path_ + ".lock");
    std::string tmp = path_ + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("Could not save settings to " + tmp + ": " + std::strerror(errno));
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::error("Could not save settings: " + std::string(std::strerror(errno)));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::error("Could not save settings to " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace engine
