#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/Config.h"
#include "platform/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxFileBytes = 32u << 20;

uint32_t le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

WavResult fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

// Names are folders and file stems of letters, digits, '_' and '-', so a name never leaves its folder.
bool validName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    char prev = 0;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || (c == '/' && prev != '/');
        if (!ok) return false;
        prev = c;
    }
    return true;
}

struct Cache {
    std::mutex mutex;
    std::map<std::string, AudioClip> clips;
    std::vector<std::string> paths;
};
Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

WavResult decodeWav(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return fail("not a RIFF/WAVE file");
    std::optional<std::string_view> fmt, data;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        size_t size = le32(b, at + 4);
        at += 8;
        if (size > b.size() - at) {
            if (id == "data")
                return fail("truncated: the data chunk holds " + std::to_string(size) + " bytes but only " +
                            std::to_string(b.size() - at) + " follow");
            return fail("truncated \"" + std::string(id) + "\" chunk");
        }
        if (id == "fmt " && !fmt)
            fmt = b.substr(at, size);
        else if (id == "data" && !data)
            data = b.substr(at, size);
        at += size + (size & 1);
    }
    if (!fmt) return fail("no \"fmt \" chunk");
    if (!data) return fail("no \"data\" chunk");
    if (fmt->size() < 16) return fail("the \"fmt \" chunk is too short");

    uint16_t format = le16(*fmt, 0), channels = le16(*fmt, 2), blockAlign = le16(*fmt, 12),
             bits = le16(*fmt, 14);
    uint32_t rate = le32(*fmt, 4);
    if (format == 0xFFFE && fmt->size() >= 26) format = le16(*fmt, 24);  // extensible: the sub-format's tag
    if (format != 1) return fail("unsupported encoding " + std::to_string(format) + " (only PCM is read)");
    if (channels != 1 && channels != 2) return fail("unsupported channel count " + std::to_string(channels));
    if (bits != 8 && bits != 16) return fail("unsupported sample size of " + std::to_string(bits) + " bits");
    if (rate < 8000 || rate > 192000) return fail("unsupported sample rate " + std::to_string(rate));
    if (blockAlign != channels * bits / 8) return fail("inconsistent block alignment");

    size_t frameCount = data->size() / blockAlign;  // a partial frame at the end is dropped
    if (frameCount == 0) return fail("no samples");
    PcmData pcm;
    pcm.frequency = int(rate);
    pcm.channels = channels;
    pcm.samples.resize(frameCount * channels);
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        if (bits == 8)
            pcm.samples[i] = int16_t((int(uint8_t((*data)[i])) - 128) * 256);
        else
            pcm.samples[i] = int16_t(le16(*data, i * 2));
    }
    return {std::move(pcm), ""};
}

AudioClip::Loaded AudioClip::LoadFile(const std::string& path) {
    return loadAs(path, fs::path(path).stem().string());
}

AudioClip::Loaded AudioClip::loadAs(const std::string& path, std::string name) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) return {{}, path + ": cannot be read: " + ec.message()};
    if (size > kMaxFileBytes) return {{}, path + ": too large for a sound effect"};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in && !in.eof()) return {{}, path + ": cannot be read"};
    WavResult r = decodeWav(ss.str());
    if (!r.pcm) return {{}, path + ": " + r.error};
    return {FromPcm(std::move(name), std::move(*r.pcm)), ""};
}

AudioClip AudioClip::FromPcm(std::string name, PcmData pcm) {
    AudioClip c;
    c.data_ = std::make_shared<const Data>(Data{std::move(name), std::move(pcm)});
    return c;
}

AudioClip::Loaded AudioClip::Load(const std::string& name) {
    if (!validName(name)) return {{}, "\"" + name + "\" is not a sound name (letters, digits, _ and -)"};
    {
        std::lock_guard lock(cache().mutex);
        if (auto it = cache().clips.find(name); it != cache().clips.end()) return {it->second, ""};
    }
    std::vector<std::string> folders = searchPaths();
    for (auto& folder : folders) {
        fs::path file = fs::path(folder) / (name + ".wav");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        // Named by what the scene asked for, so a clip in a subfolder keeps its folder in its name.
        Loaded loaded = loadAs(file.string(), name);
        if (!loaded) return loaded;
        std::lock_guard lock(cache().mutex);
        cache().clips.emplace(name, loaded.clip);
        return loaded;
    }
    std::string where;
    for (auto& f : folders) where += (where.empty() ? "" : ", ") + f;
    return {{}, "no sound \"" + name + "\" in " + where};
}

void AudioClip::setSearchPaths(std::vector<std::string> folders) {
    std::lock_guard lock(cache().mutex);
    cache().paths = std::move(folders);
    cache().clips.clear();
}

std::vector<std::string> AudioClip::searchPaths() {
    {
        std::lock_guard lock(cache().mutex);
        if (!cache().paths.empty()) return cache().paths;
    }
    return {(fs::path(Config::assetsDir()) / "sounds").string(), GAME_SOUNDS_DIR};
}

void AudioClip::clearCache() {
    std::lock_guard lock(cache().mutex);
    cache().clips.clear();
}

const std::string& AudioClip::name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

float AudioClip::length() const {
    if (!data_ || data_->pcm.frequency <= 0) return 0;
    return float(double(samples()) / data_->pcm.frequency);
}

int AudioClip::samples() const {
    if (!data_ || data_->pcm.channels <= 0) return 0;
    return int(data_->pcm.samples.size() / size_t(data_->pcm.channels));
}

const PcmData& AudioClip::pcm() const {
    static const PcmData none;
    return data_ ? data_->pcm : none;
}

nlohmann::json AudioClip::toJson() const {
    return data_ ? nlohmann::json(data_->name) : nlohmann::json(nullptr);
}

bool AudioClip::fromJson(const nlohmann::json& j) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        data_.reset();
        return true;
    }
    if (!j.is_string()) {
        Log::error("audio: a clip is named by a text, not " + j.dump());
        return false;
    }
    Loaded loaded = Load(j.get<std::string>());
    if (!loaded) {
        Log::error("audio: " + loaded.error);
        return false;
    }
    *this = loaded.clip;
    return true;
}

}  // namespace engine
