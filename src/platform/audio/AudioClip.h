#pragma once
// Sound clips decoded from WAV files. Scene fields name a clip by its file name without ".wav"
// ("chirp1"); the name is looked up in assets/sounds/ first, then in the sounds the build generates.
// A clip is a shared, immutable value: copies are cheap and compare equal when they hold the same sound.
// The build generates chirp1 to chirp5, wrong, correct1, correct2, combo1, combo2, success, failed, beep,
// click and pop (tools/soundgen).
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Interleaved 16-bit samples.
struct PcmData {
    int frequency = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

struct WavResult {
    std::optional<PcmData> pcm;
    std::string error;
};

// Any WAV encoding SDL reads, mono or stereo, as 16-bit samples; a damaged or cut file gives an error.
WavResult decodeWav(std::string_view bytes);
// The common case read without SDL, so that a run that never plays a sound never loads SDL: a whole,
// plain 16-bit PCM file (the format chunk, then the samples, nothing cut or left over). Anything else
// is nullopt and left to SDL, which decodeWav then asks. Where both read a file they agree.
std::optional<PcmData> decodePlainPcm16(std::string_view bytes);
WavResult decodeWavWithSdl(std::string_view bytes);

class AudioClip {
  public:
    AudioClip() = default;

    struct Loaded;
    // By name, cached after the first load.
    static Loaded Load(const std::string& name);
    // From a file; named after the file's stem, not cached and not found by name.
    static Loaded LoadFile(const std::string& path);
    static AudioClip FromPcm(std::string name, PcmData pcm);

    // Folders searched by Load, in order; empty restores assets/sounds/ and the generated sounds.
    static void setSearchPaths(std::vector<std::string> folders);
    static std::vector<std::string> searchPaths();
    static void clearCache();

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }

    const std::string& name() const;
    // Seconds.
    float length() const;
    int frequency() const { return data_ ? data_->pcm.frequency : 0; }
    int channels() const { return data_ ? data_->pcm.channels : 0; }
    // Sample frames (one sample per channel each).
    int samples() const;
    const PcmData& pcm() const;
    // Identity of the sound data, for back ends that cache their own copy.
    const void* key() const { return data_.get(); }

    // Scene field support: the clip's name, or null. A name that does not load is logged as an error
    // and refused.
    nlohmann::json toJson() const;
    bool fromJson(const nlohmann::json& j);

  private:
    static Loaded loadAs(const std::string& path, std::string name);
    struct Data {
        std::string name;
        PcmData pcm;
    };
    std::shared_ptr<const Data> data_;
};

struct AudioClip::Loaded {
    AudioClip clip;
    std::string error;
    explicit operator bool() const { return bool(clip); }
};

}  // namespace engine
