/*
 * Effects go one of two ways: playRandomSound and PlayBipSound swap the clip on the shared
 * gameAudioSource and play it, doing nothing when that source is unset, while PlaySound leaves
 * that source alone and plays on a clone of m_audio.
 */
#include "shell/soundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

void soundManager::fields(engine::FieldVisitor& v) {
    v.field("audio_source", audio_source);
    v.field("correct_sounds", correct_sounds);
    v.field("wrong_sounds", wrong_sounds);
    v.field("combo_sounds", combo_sounds);
    v.field("success_sounds", success_sounds);
    v.field("failed_sounds", failed_sounds);
    v.field("bipSound", bipSound);
    v.field("gameAudioSource", gameAudioSource);
    v.field("m_audio", m_audio);
    v.method("PlayBipSound", [this] { PlayBipSound(); });
}

void soundManager::playRandomSound(soundType type) {
    if (!gameAudioSource) return;
    const std::vector<engine::AudioClip>* list = nullptr;
    switch (type) {
        case soundType::wrongTap:
            list = &wrong_sounds;
            break;
        case soundType::correct:
            list = &correct_sounds;
            break;
        case soundType::combo:
            list = &combo_sounds;
            break;
        case soundType::success:
            list = &success_sounds;
            break;
        case soundType::failed:
            list = &failed_sounds;
            break;
    }
    // A type outside the enum leaves list null, and the source then plays whatever clip it already
    // holds.
    if (list) {
        // A kind without clips has nothing to play.
        if (list->empty()) return;
        // The size serves as an exclusive upper bound: with three clips the index is 0, 1 or 2.
        gameAudioSource->clip = (*list)[size_t(engine::Random::Range(0, int(list->size())))];
    }
    gameAudioSource->Play();
}

void soundManager::PlayBipSound() {
    if (!gameAudioSource) return;
    gameAudioSource->clip = bipSound;
    gameAudioSource->Play();
}

void soundManager::PlaySound(const engine::AudioClip& clip) {
    engine::PlayOnClone(*m_audio, clip);
}
