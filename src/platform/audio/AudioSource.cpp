/*
 * Starts and stops a component's sounds through the current back end, remembering them only by
 * voice id. Play keeps a single voice and replaces it, while one-shots collect in a list; Stop
 * ends both kinds. Starting a sound needs an active, enabled source, but stopping does not.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::warning(std::string("audio: ") + what + " on the inactive audio source " + gameObject().path());
    return false;
}

void AudioSource::Play() {
    if (!clip || !canPlay("Play")) return;
    AudioBackend& out = Audio::backend();
    if (voice_) out.stop(voice_);
    voice_ = out.play({clip, std::clamp(volume, 0.0f, 1.0f), loop, false, gameObject().path()});
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!oneShot || !canPlay("PlayOneShot")) return;
    AudioBackend& out = Audio::backend();
    // Forgets finished one-shots, so the list does not grow with every sound played.
    std::erase_if(oneShots_, [&](uint64_t v) { return !out.isPlaying(v); });
    // The product is clamped, not its factors: volume 0.8 with scale 2 gives 1.6 and plays at 1.
    float v = std::clamp(volume * volumeScale, 0.0f, 1.0f);
    if (uint64_t voice = out.play({oneShot, v, false, true, gameObject().path()})) oneShots_.push_back(voice);
}

void AudioSource::Stop() {
    // Returning early keeps a silent source from making Audio choose a back end.
    if (!voice_ && oneShots_.empty()) return;
    AudioBackend& out = Audio::backend();
    if (voice_) out.stop(voice_);
    for (uint64_t v : oneShots_) out.stop(v);
    voice_ = 0;
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    if (!voice_ && oneShots_.empty()) return false;
    AudioBackend& out = Audio::backend();
    if (voice_ && out.isPlaying(voice_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](uint64_t v) { return out.isPlaying(v); });
}

void PlayOnClone(const GameObject& audioTemplate, const AudioClip& clip, float lifetime) {
    GameObject* clone = Instantiate(audioTemplate);
    // Set before activation, so that a clone of an inactive template with playOnAwake starts with
    // this clip.
    if (auto* source = clone->GetComponent<AudioSource>()) source->clip = clip;
    clone->SetActive(true);
    Destroy(clone, lifetime);
}

}  // namespace engine
