/*
 * Turns WAV bytes into 16-bit samples and hands them out as named clips that share their data. A
 * lookup by name checks the name, then the cache, then the search folders in order; the first file
 * found is size-checked, read whole and decoded, and cached only if that succeeds. Decoding tries
 * the strict plain-PCM reader first and falls back to SDL, which also supplies the error text. One
 * mutex guards both the cached clips and the folder list, and it is not held while a file is read
 * or decoded.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// 32u << 20 is 33,554,432 bytes. loadAs compares the file size with it before reading anything,
// and a file of exactly this size still passes.
constexpr size_t kMaxFileBytes = 32u << 20;

WavResult fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

std::string sdlError() {
    std::string e = SDL_GetError();
    return e.empty() ? "not a WAV file SDL can read" : e;
}

// Names are folders and file stems of letters, digits, '_' and '-', so a name never leaves its folder.
bool validName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    char prev = 0;
    for (char c : name) {
        // A slash is accepted only after another character, and a dot never is: "ui/click" passes,
        // while "ui//click" and "../click" fail.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || (c == '/' && prev != '/');
        if (!ok) return false;
        prev = c;
    }
    return true;
}

// The mutex covers both containers. An empty paths list means the default folders, not an empty
// search.
struct Cache {
    std::mutex mutex;
    std::map<std::string, AudioClip> clips;
    std::vector<std::string> paths;
};
Cache& cache() {
    static Cache c;
    return c;
}

// The uint8_t casts stop a negative char from spreading its sign into the upper bits. Bytes 0x44
// 0xAC give 0xAC44, which is 44100. The caller must have checked that at + 1 is inside the view.
uint32_t le16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(std::string_view b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

}  // namespace

std::optional<PcmData> decodePlainPcm16(std::string_view b) {
    // RIFF header, a 16-byte format chunk, the data chunk's header.
    constexpr size_t kHeader = 12 + 8 + 16 + 8;
    // The length test comes first because the reads after it rely on a full 44-byte header. The
    // RIFF size counts what follows its own field, so a 48-byte file must store 40 there.
    if (b.size() < kHeader || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE" ||
        le32(b, 4) != b.size() - 8 || b.substr(12, 4) != "fmt " || le32(b, 16) != 16 ||
        b.substr(36, 4) != "data")
        return std::nullopt;
    uint32_t format = le16(b, 20), channels = le16(b, 22), rate = le32(b, 24), byteRate = le32(b, 28);
    uint32_t blockAlign = le16(b, 32), bits = le16(b, 34), dataBytes = le32(b, 40);
    // The derived fields must agree with the basic ones: 44100 Hz stereo needs a blockAlign of 4
    // and a byteRate of 176400. A mismatch leaves the file to SDL.
    if (format != 1 || bits != 16 || (channels != 1 && channels != 2) || rate < 8000 || rate > 192000 ||
        blockAlign != channels * 2 || byteRate != rate * blockAlign)
        return std::nullopt;
    // The samples end the file, in whole frames: nothing cut, no pad byte, no chunk after them.
    if (dataBytes == 0 || dataBytes != b.size() - kHeader || dataBytes % blockAlign != 0) return std::nullopt;
    PcmData pcm;
    pcm.frequency = int(rate);
    pcm.channels = int(channels);
    pcm.samples.resize(dataBytes / 2);
    // Building each sample from its bytes gives the same result on any host byte order; 0xFFFF
    // becomes -1.
    for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = int16_t(le16(b, kHeader + 2 * i));
    return pcm;
}

WavResult decodeWav(std::string_view bytes) {
    if (auto pcm = decodePlainPcm16(bytes)) return {std::move(*pcm), ""};
    return decodeWavWithSdl(bytes);
}

WavResult decodeWavWithSdl(std::string_view bytes) {
    // A file cut short is an error, not a shorter sound.
    static std::once_flag strict;
    // The hint has to be in place before the first load, and call_once ensures that even when
    // several threads decode at once.
    std::call_once(
        strict, [] { SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "verystrict", SDL_HINT_OVERRIDE); });
    if (bytes.empty()) return fail("empty file");
    // Clears an older message, so that sdlError reports only what goes wrong from here on.
    SDL_ClearError();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(sdlError());
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The argument 1 makes SDL close rw, on failure too, so no path here has to free it.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return fail(sdlError());
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(buffer, SDL_FreeWAV);
    if (spec.channels != 1 && spec.channels != 2)
        return fail("unsupported channel count " + std::to_string(spec.channels));
    if (spec.freq < 8000 || spec.freq > 192000)
        return fail("unsupported sample rate " + std::to_string(spec.freq));

    // Whatever the file holds (8-bit, 24-bit, float, ADPCM) becomes 16-bit samples.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels,
                          spec.freq) < 0)
        return fail(sdlError());
    // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of 8-bit
    // sound need at least 2000 as 16-bit.
    std::vector<Uint8> converted(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    std::copy(buffer, buffer + length, converted.begin());
    cvt.buf = converted.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(sdlError());
    // len_cvt is filled in by the conversion, so without one the loaded length counts.
    size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);

    PcmData pcm;
    pcm.frequency = spec.freq;
    pcm.channels = spec.channels;
    // Rounds down to whole frames: 10 stereo bytes are 5 samples, of which 4 are kept.
    pcm.samples.resize(outBytes / sizeof(int16_t) / spec.channels * spec.channels);
    if (pcm.samples.empty()) return fail("no samples");
    std::memcpy(pcm.samples.data(), converted.data(), pcm.samples.size() * sizeof(int16_t));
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
    std::string bytes;
    if (!readWholeFile(path, bytes)) return {{}, path + ": cannot be read"};
    WavResult r = decodeWav(bytes);
    if (!r.pcm) return {{}, path + ": " + r.error};
    return {FromPcm(std::move(name), std::move(*r.pcm)), ""};
}

// Each call makes new data, so two clips built from equal samples still compare unequal; only
// copies of one clip are equal. The values in pcm are not checked here.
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
    // Called with the lock released, because searchPaths locks the same mutex, which is not
    // recursive.
    std::vector<std::string> folders = searchPaths();
    for (auto& folder : folders) {
        fs::path file = fs::path(folder) / (name + ".wav");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        // Named by what the scene asked for, so a clip in a subfolder keeps its folder in its name.
        Loaded loaded = loadAs(file.string(), name);
        // A file that exists but does not load ends the search with its error; later folders are
        // not tried. Nothing is cached, so the next request reads the file again.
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
    // A name may now lead to another file, so cached results are dropped. Clips already held
    // elsewhere keep their data through their shared pointer.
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

// An empty clip returns a static empty string, so the reference is valid either way; otherwise it
// lasts as long as the clip's data.
const std::string& AudioClip::name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

float AudioClip::length() const {
    if (!data_ || data_->pcm.frequency <= 0) return 0;
    // Counts frames, not single samples: 44100 stereo samples are 22050 frames, which at 44100 Hz
    // last 0.5 seconds.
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

// Null and empty text both clear the clip and count as success. On any failure the present clip
// stays as it was.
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
