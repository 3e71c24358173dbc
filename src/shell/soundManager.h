#pragma once
// The game's short sound effects: a random clip of a kind on one shared source, the beep of a game
// another player has just finished, and one-shot clips on throw-away objects so they overlap the rest.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {
class AudioSource;
}

class soundManager : public engine::Component {
    ENGINE_COMPONENT(soundManager)
  public:
    enum class soundType { wrongTap = 0, correct = 1, combo = 2, success = 3, failed = 4 };

    static soundManager* Instance() { return _instance.get(); }

    engine::Ref<engine::AudioSource> audio_source;
    std::vector<engine::AudioClip> correct_sounds;
    std::vector<engine::AudioClip> wrong_sounds;
    std::vector<engine::AudioClip> combo_sounds;
    std::vector<engine::AudioClip> success_sounds;
    std::vector<engine::AudioClip> failed_sounds;
    engine::AudioClip bipSound;
    engine::Ref<engine::AudioSource> gameAudioSource;
    engine::Ref<engine::GameObject> m_audio;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override { _instance = this; }

    void playRandomSound(soundType type);
    void PlayBipSound();
    void PlaySound(const engine::AudioClip& clip);

  private:
    static inline engine::Ref<soundManager> _instance;
};
