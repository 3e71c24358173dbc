#pragma once
// The one audio back end of the run. Headless runs never open a sound device.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioBackend.h"

namespace engine {

class RecordingAudio;

class Audio {
  public:
    // The back end, chosen on first use: the recorder in headless runs; otherwise the sound device,
    // or the recorder (silent) when no device opens.
    static AudioBackend& backend();
    // For the desktop front end, after SDL is up: opens the sound device now, once. False (and logged
    // once) when headless or when no device opens; sounds then go to the recorder, and neither later
    // sounds nor later calls try the device again until shutdown.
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
