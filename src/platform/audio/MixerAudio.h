#pragma once
// The desktop back end: SDL_mixer on the default sound device. Each clip is converted once to the
// device's format; each sound plays on a mixer channel.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioBackend {
    // Only open() makes one, once the device is open: the destructor closes it.
    struct DeviceOpened {
        explicit DeviceOpened() = default;
    };

  public:
    // Opens the device; null with a message when there is none.
    static std::unique_ptr<MixerAudio> open(std::string& error);
    explicit MixerAudio(DeviceOpened) {}
    ~MixerAudio() override;

    uint64_t play(const PlayRequest& request) override;
    void stop(uint64_t voice) override;
    bool isPlaying(uint64_t voice) const override;

  private:
    struct Converted {
        AudioClip clip;  // keeps the source alive while the chunk exists
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const AudioClip& clip);
    int channelOf(uint64_t voice) const;

    std::map<const void*, Converted> chunks_;
    std::vector<uint64_t> channelVoice_;
    int deviceRate_ = 0, deviceChannels_ = 0;
    uint16_t deviceFormat_ = 0;
};

}  // namespace engine
