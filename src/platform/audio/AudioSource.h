#pragma once
// A sound on a scene object: a clip played with Play (which cuts off the clip it was playing) and any
// number of overlapping PlayOneShot sounds. With playOnAwake (on by default) the clip starts whenever the
// source becomes active and enabled; switching it off or destroying it stops its sounds. The volume is
// taken when a sound starts.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
  public:
    AudioClip clip;
    float volume = 1;
    bool playOnAwake = true;
    bool loop = false;
    void fields(FieldVisitor& v) override {
        v.field("clip", clip);
        v.field("volume", volume);
        v.field("playOnAwake", playOnAwake);
        v.field("loop", loop);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
    void Stop();
    // The clip or a one-shot sound is still playing.
    bool isPlaying() const;

  private:
    bool canPlay(const char* what) const;
    uint64_t voice_ = 0;
    std::vector<uint64_t> oneShots_;
};

class GameObject;
// Clones an audio template without a parent, plays the clip on the clone and destroys the clone after
// `lifetime` seconds: the game's way of playing a sound that outlives its screen.
void PlayOnClone(const GameObject& audioTemplate, const AudioClip& clip, float lifetime = 4);

}  // namespace engine
