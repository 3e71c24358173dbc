#pragma once
// Where audio sources send their sounds: SDL_mixer in the desktop window (MixerAudio), a recorder in
// headless runs (RecordingAudio).
#include <cstdint>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine {

struct PlayRequest {
    AudioClip clip;
    float volume = 1;
    bool loop = false;
    bool oneShot = false;
    std::string source;  // path of the object that plays it
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // A voice id for the sound now playing; 0 when nothing plays.
    virtual uint64_t play(const PlayRequest& request) = 0;
    virtual void stop(uint64_t voice) = 0;
    virtual bool isPlaying(uint64_t voice) const = 0;
};

}  // namespace engine
