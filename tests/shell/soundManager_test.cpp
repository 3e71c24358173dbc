/*
 * Builds a shell object holding a soundManager with one shared audio source and a separate
 * one-shot object, then checks what a recording audio backend was asked to play. SetUp swaps in
 * the recorder first and gives each kind of sound named clips, so the tests compare clip names
 * instead of listening. The tests go on to cover clips cutting each other off, overlapping
 * playback, kinds without clips and a missing source.
 */
#include "shell/soundManager.h"

#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudio.h"

namespace {

// The samples are silent, so the name is the only thing that tells one clip from another in the
// recorder's list.
engine::AudioClip clip(const std::string& name) {
    engine::PcmData pcm;
    pcm.frequency = 22050;
    pcm.channels = 1;
    pcm.samples.assign(2205, 0);  // 0.1 s
    return engine::AudioClip::FromPcm(name, pcm);
}

class Sounds : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        rec = &engine::Audio::useRecording();
        scene.beginBuild();
        engine::GameObject* shell = object("Shell");
        source = object("GameAudio", shell)->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        oneShot = object("OneShotAudio", shell, false);
        oneShot->AddComponent<engine::AudioSource>();
        sm = shell->AddComponent<soundManager>();
        sm->gameAudioSource = source;
        sm->m_audio = oneShot;
        sm->wrong_sounds = {clip("wrong")};
        sm->correct_sounds = {clip("correct1"), clip("correct2")};
        sm->combo_sounds = {clip("combo1")};
        sm->failed_sounds = {clip("failed")};
        sm->bipSound = clip("beep");
        scene.endBuild();
    }
    engine::RecordingAudio* rec;
    engine::AudioSource* source;
    engine::GameObject* oneShot;
    soundManager* sm;
};

TEST_F(Sounds, RandomClipOfTheKindOnTheSharedSource) {
    EXPECT_EQ(soundManager::Instance(), sm);
    sm->playRandomSound(soundManager::soundType::wrongTap);
    sm->playRandomSound(soundManager::soundType::failed);
    ASSERT_EQ(rec->clipNames(), (std::vector<std::string>{"wrong", "failed"}));
    EXPECT_TRUE(rec->played()[0].stopped) << "the second effect cuts off the first";
    // The choice is random, so twenty draws may land on either clip. The check starts at index 2,
    // past the two effects above, and doesn't require both clips to turn up.
    for (int i = 0; i < 20; ++i) sm->playRandomSound(soundManager::soundType::correct);
    for (size_t i = 2; i < rec->played().size(); ++i)
        EXPECT_TRUE(rec->played()[i].clip == "correct1" || rec->played()[i].clip == "correct2");
}

TEST_F(Sounds, KindWithoutClipsPlaysNothingAndAnUnknownKindReplaysTheClip) {
    sm->playRandomSound(soundManager::soundType::combo);
    sm->playRandomSound(soundManager::soundType::success);  // no clips authored for it here
    EXPECT_EQ(rec->clipNames(), (std::vector<std::string>{"combo1"}));
    // The value 9 matches no branch with clips of its own, so the source plays what it last held.
    // That is still combo1, because the empty success kind left it in place.
    sm->playRandomSound(static_cast<soundManager::soundType>(9));
    EXPECT_EQ(rec->clipNames(), (std::vector<std::string>{"combo1", "combo1"}));
}

TEST_F(Sounds, BeepAndOneShotsOverlapTheSharedSource) {
    sm->PlayBipSound();
    // Counted before the one-shot plays, so the last check shows that no copy stays behind under
    // the shell.
    size_t roots = oneShot->parent()->children().size();
    sm->PlaySound(clip("success"));
    sm->playRandomSound(soundManager::soundType::wrongTap);
    auto names = rec->clipNames();
    EXPECT_EQ(names, (std::vector<std::string>{"beep", "success", "wrong"}));
    EXPECT_FALSE(rec->played()[1].stopped) << "a one-shot is not cut off by the shared source";
    // The one-shot object lives for four seconds.
    size_t clones = scene.roots().size();
    // 3.9 s falls just short of the four seconds and 3.9 + 0.2 = 4.1 s just past them, which pins
    // the lifetime from both sides.
    run(3.9f);
    EXPECT_EQ(scene.roots().size(), clones);
    run(0.2f);
    EXPECT_EQ(scene.roots().size(), clones - 1);
    EXPECT_EQ(oneShot->parent()->children().size(), roots);
}

TEST_F(Sounds, NothingWithoutTheSharedSource) {
    // Both calls below go through this source, so clearing it must silence the beep as well as the
    // random effects.
    sm->gameAudioSource = nullptr;
    sm->playRandomSound(soundManager::soundType::wrongTap);
    sm->PlayBipSound();
    EXPECT_TRUE(rec->clipNames().empty());
}

}  // namespace
