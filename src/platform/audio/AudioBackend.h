#pragma once
// Where audio sources send their sounds: SDL_mixer in the desktop window, a recorder in headless runs
// (which never opens a sound device). `Audio` holds the one back end of the run.
#include <cstdint>
#include <memory>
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

class RecordingAudio;

class Audio {
public:
    // The back end, chosen on first use: the recorder in headless runs; otherwise the sound device,
    // or the recorder (silent) when no device opens.
    static AudioBackend& backend();
    // For the desktop front end, after SDL is up: opens the sound device now. False (and logged) when
    // headless or when no device opens; sounds then go to the recorder.
    static bool openDevice();
    // Starts a fresh recording (tests, headless runs) and returns it.
    static RecordingAudio& useRecording();
    // The recorder when it is the back end.
    static RecordingAudio* recording();
    // Stops every sound and closes the device; the next sound chooses a back end again.
    static void shutdown();
    // Voice ids for the back ends, never reused in a run, so a source never stops another back end's sound.
    static uint64_t newVoice();
};

}  // namespace engine
