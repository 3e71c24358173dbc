#pragma once
// The headless back end: plays nothing and records every sound with the frame and the game time it
// started, and when it was cut off. Sounds run out on the unscaled virtual clock, so isPlaying
// follows the driver's frames exactly. The state dump lists the recording under "audio".
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

class RecordingAudio : public AudioBackend {
  public:
    struct Entry {
        uint64_t voice = 0;
        std::string clip;
        std::string source;
        bool oneShot = false;
        bool loop = false;
        float volume = 1;
        float length = 0;
        long frame = 0;
        float time = 0;           // scaled game time
        double unscaledTime = 0;  // clock that the sound runs on
        bool stopped = false;     // cut off before its end
        long stoppedFrame = 0;
        float stoppedTime = 0;
    };

    uint64_t play(const PlayRequest& request) override;
    void stop(uint64_t voice) override;
    bool isPlaying(uint64_t voice) const override;

    const std::vector<Entry>& played() const { return played_; }
    // Clip names in the order they started.
    std::vector<std::string> clipNames() const;
    nlohmann::json toJson() const;

  private:
    const Entry* find(uint64_t voice) const;
    std::vector<Entry> played_;
};

}  // namespace engine
