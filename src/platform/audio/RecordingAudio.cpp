/*
 * Logs each requested sound as an entry stamped with the frame and clocks, and answers playback
 * questions by arithmetic on those stamps. Entries are appended and not removed here, so the list
 * stays sorted by voice id and can be searched by halving.
 */
#include "platform/audio/RecordingAudio.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/Time.h"

namespace engine {

uint64_t RecordingAudio::play(const PlayRequest& r) {
    if (!r.clip) return 0;
    Entry e;
    e.voice = Audio::newVoice();
    e.clip = r.clip.name();
    e.source = r.source;
    e.oneShot = r.oneShot;
    e.loop = r.loop;
    e.volume = r.volume;
    e.length = r.clip.length();
    e.frame = Time::frameCount;
    e.time = Time::time;
    e.unscaledTime = Time::unscaledTime;
    played_.push_back(std::move(e));
    return played_.back().voice;
}

const RecordingAudio::Entry* RecordingAudio::find(uint64_t voice) const {
    // Voices rise in the order they start.
    auto it = std::lower_bound(played_.begin(), played_.end(), voice,
                               [](const Entry& e, uint64_t v) { return e.voice < v; });
    return it != played_.end() && it->voice == voice ? &*it : nullptr;
}

bool RecordingAudio::isPlaying(uint64_t voice) const {
    const Entry* e = find(voice);
    if (!e || e->stopped) return false;
    // A sound begun at 2.0 with length 0.5 plays while the clock is below 2.5; a loop plays until
    // stopped.
    return e->loop || double(Time::unscaledTime) < e->unscaledTime + e->length;
}

void RecordingAudio::stop(uint64_t voice) {
    // A sound that ran out by itself, or was stopped before, keeps its entry unchanged.
    if (!isPlaying(voice)) return;
    Entry& e = const_cast<Entry&>(*find(voice));
    e.stopped = true;
    e.stoppedFrame = Time::frameCount;
    e.stoppedTime = Time::time;
}

std::vector<std::string> RecordingAudio::clipNames() const {
    std::vector<std::string> names;
    for (auto& e : played_) names.push_back(e.clip);
    return names;
}

nlohmann::json RecordingAudio::toJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (auto& e : played_) {
        nlohmann::json j{{"clip", e.clip},   {"source", e.source}, {"oneShot", e.oneShot},
                         {"loop", e.loop},   {"volume", e.volume}, {"length", e.length},
                         {"frame", e.frame}, {"time", e.time},     {"playing", isPlaying(e.voice)}};
        // The key is present only for sounds that were cut off, so its absence means a sound ended
        // naturally or is still playing.
        if (e.stopped) j["stopped"] = {{"frame", e.stoppedFrame}, {"time", e.stoppedTime}};
        list.push_back(std::move(j));
    }
    return nlohmann::json{{"played", std::move(list)}};
}

}  // namespace engine
