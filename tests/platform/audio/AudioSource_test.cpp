/*
 * Checks audio sources from a button press down to the back end. Most playback tests load a small
 * JSON scene, step it at a fixed 1/30 s and read the recording back end, which lists each started
 * clip with its frame, time, volume and the moment it was cut off. The device tests cover which
 * back end is chosen when headless, without a device and on a dummy driver. The last test runs the
 * real session and driver. Audio, the headless flag and the search paths are static, so tests set
 * them up and reset them around their work.
 */
#include "platform/audio/AudioSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "AudioFixtures.h"
#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/audio/Audio.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StateDump.h"
#include "platform/core/Time.h"

using namespace engine;
using namespace audiotest;

// Stands in for a UI button: on a press it calls its handler by name on the target's components.
class TapButton : public Component {
    ENGINE_COMPONENT(TapButton)
  public:
    Ref<GameObject> target;
    std::string handler;
    void fields(FieldVisitor& v) override {
        v.field("target", target);
        v.field("handler", handler);
    }
    void Update() override {
        // The pointer position is not looked at: a press anywhere triggers the button, so the
        // scenes need no layout.
        if (!Input::GetMouseButtonDown(0) || !target) return;
        // Components are asked in order, and the first that knows the handler ends the search.
        for (auto& c : target->components())
            if (c->callMethod(handler)) return;
    }
};
// The kind of game component whose handler plays a clip on a shared source.
class Chirper : public Component {
    ENGINE_COMPONENT(Chirper)
  public:
    Ref<AudioSource> source;
    AudioClip tapSound;
    void fields(FieldVisitor& v) override {
        v.field("source", source);
        v.field("tapSound", tapSound);
        // Registers the handler under the name that TapButton's "handler" field gives in the scene
        // JSON.
        v.method("playTap", [this] {
            // The clip has to be set before Play, which starts whatever the source holds at that
            // moment.
            source->clip = tapSound;
            source->Play();
        });
    }
};

// Must run before a scene naming these types is loaded. It is called again for each playback test,
// so the same types are added repeatedly in one process.
void registerTestTypes() {
    ComponentRegistry::add<TapButton>();
    ComponentRegistry::add<Chirper>();
}

class AudioPlayback : public ::testing::Test {
  protected:
    static constexpr float dt = 1.0f / 30;

    void SetUp() override {
        registerTestTypes();
        Application::isHeadless = true;
        dir.write("tap.wav", wavOfLength(0.2));
        dir.write("chime.wav", wavOfLength(0.5));
        dir.write("long.wav", wavOfLength(6));
        AudioClip::setSearchPaths({dir.path().string()});
        recorder = &Audio::useRecording();
    }
    // TearDown runs before the fixture's members are destroyed, so the scene and its sources are
    // still alive when the back end shuts down.
    void TearDown() override {
        Audio::shutdown();
        AudioClip::setSearchPaths({});
    }

    // Wraps the objects as a single file, test.json, and turns the templates object into the name
    // and value pairs the loader takes.
    LoadResult load(const json& objects, const json& templates = json::object()) {
        std::vector<std::pair<std::string, json>> t;
        for (auto& [name, obj] : templates.items()) t.emplace_back(name, obj);
        return SceneLoader(scene).load(t, {{"test.json", json{{"objects", objects}}}});
    }
    void frame(bool press = false) {
        // The new input frame has to begin before the press is added, so that the press belongs to
        // the frame about to be ticked.
        Input::beginFrame();
        if (press) Input::press({10, 10});
        scene.tick(dt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    AudioClip clip(const char* name) { return AudioClip::Load(name).clip; }

    ScratchDir dir;
    Scene scene;
    RecordingAudio* recorder = nullptr;
};

TEST_F(AudioPlayback, ButtonHandlerPlaysAClipRecordedWithFrameAndTime) {
    ASSERT_TRUE(load(json::parse(R"([
        {"name": "Bird", "components": [
            {"type": "AudioSource", "playOnAwake": false},
            {"type": "Chirper", "source": "Bird", "tapSound": "tap"}]},
        {"name": "Button", "components": [{"type": "TapButton", "target": "Bird", "handler": "playTap"}]}
    ])"))
                    .ok());
    auto* source = scene.find("Bird")->GetComponent<AudioSource>();
    frames(2);
    EXPECT_TRUE(recorder->played().empty()) << "playOnAwake off: nothing plays at start";
    // Two frames have passed, so the press falls in the third: 3 / 30 = 0.1 s.
    frame(true);  // frame 3, t = 0.1
    ASSERT_EQ(recorder->played().size(), 1u);
    const auto& e = recorder->played()[0];
    EXPECT_EQ(e.clip, "tap");
    EXPECT_EQ(e.source, "Bird");
    EXPECT_EQ(e.frame, 3);
    EXPECT_NEAR(e.time, 0.1, 1e-5);
    EXPECT_FALSE(e.oneShot);
    EXPECT_TRUE(source->isPlaying());

    // The clip lasts 0.2 s on the unscaled clock, whatever the game's time scale.
    Time::timeScale = 0;
    // Started at 0.1 s, the clip is due to end at 0.3 s. Frame 8 (0.2667 s) lies before that and
    // frame 10 (0.3333 s) after it.
    frames(5);  // t = 0.2667
    EXPECT_TRUE(source->isPlaying());
    frames(2);  // t = 0.3333
    EXPECT_FALSE(source->isPlaying());
    // The time scale is static, so it has to be put back for the tests that follow.
    Time::timeScale = 1;

    // A press while playing cuts the clip off and starts it again.
    frame(true);  // frame 11
    frame(true);  // frame 12
    // Three entries: the press in frame 3 and those in frames 11 and 12. The last is only one
    // frame after its predecessor, well inside the 0.2 s clip, so it cuts that one off.
    ASSERT_EQ(recorder->played().size(), 3u);
    EXPECT_FALSE(recorder->played()[0].stopped) << "the first one ran out by itself";
    EXPECT_TRUE(recorder->played()[1].stopped);
    EXPECT_EQ(recorder->played()[1].stoppedFrame, 12);

    json audio = StateDump::dump(scene)["audio"]["played"];
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(audio[0]["clip"], "tap");
    EXPECT_EQ(audio[0]["frame"], 3);
    EXPECT_EQ(audio[1]["stopped"]["frame"], 12);
    EXPECT_FALSE(audio[1]["playing"].get<bool>());
    EXPECT_TRUE(audio[2]["playing"].get<bool>());
    // The newest entry is still playing, so it carries no record of a stop.
    EXPECT_FALSE(audio[2].contains("stopped"));
}

TEST_F(AudioPlayback, OneShotClonesOverlapTheSharedSourceAndEndWithTheirObject) {
    ASSERT_TRUE(
        load(json::parse(
                 R"([{"name": "Shared", "components": [{"type": "AudioSource", "playOnAwake": false}]}])"),
             json::parse(R"({"OneShot": {"name": "OneShot", "active": false,
                                     "components": [{"type": "AudioSource"}]}})"))
            .ok());
    auto* shared = scene.find("Shared")->GetComponent<AudioSource>();
    frame();
    // Clone, give it a clip, show it: it plays on being shown. Destroyed 4 s later, which cuts a 6 s clip.
    GameObject* clone = scene.Instantiate(*scene.findTemplate("OneShot"));
    clone->GetComponent<AudioSource>()->clip = clip("long");
    EXPECT_TRUE(recorder->played().empty()) << "nothing plays while the clone is hidden";
    clone->SetActive(true);
    // The delay counts from frame 1, at 0.0333 s, so the clone goes at about 4.0333 s, before its
    // 6 s clip is over.
    scene.Destroy(clone, 4);
    // Two effects on the shared source in one frame: only the second is heard.
    shared->clip = clip("tap");
    shared->Play();
    shared->clip = clip("chime");
    shared->Play();
    EXPECT_EQ(recorder->clipNames(), (std::vector<std::string>{"long", "tap", "chime"}));
    EXPECT_TRUE(recorder->played()[1].stopped);
    // The first effect is still recorded, although it is cut off in the frame it started in.
    EXPECT_EQ(recorder->played()[1].stoppedFrame, recorder->played()[1].frame);
    EXPECT_TRUE(recorder->isPlaying(recorder->played()[0].voice)) << "the one-shot is not interrupted";

    frames(119);  // t = 3.9667
    EXPECT_TRUE(recorder->isPlaying(recorder->played()[0].voice));
    frames(2);
    EXPECT_FALSE(recorder->isPlaying(recorder->played()[0].voice));
    EXPECT_TRUE(recorder->played()[0].stopped);
    // The tolerance is slightly more than one frame of 0.0333 s, so a stop one frame early or late
    // passes.
    EXPECT_NEAR(recorder->played()[0].stoppedTime, 4.0333, 0.035);
}

TEST_F(AudioPlayback, SwitchingOffStopsAndInactiveSourcesStaySilent) {
    ASSERT_TRUE(load(json::parse(R"([{"name": "S", "components": [
        {"type": "AudioSource", "clip": "chime", "loop": true, "volume": 0.5}]}])"))
                    .ok());
    auto* s = scene.find("S")->GetComponent<AudioSource>();
    // No frame has been ticked yet: loading alone starts the clip.
    ASSERT_EQ(recorder->played().size(), 1u) << "playOnAwake: the clip starts with the scene";
    EXPECT_TRUE(recorder->played()[0].loop);
    EXPECT_FLOAT_EQ(recorder->played()[0].volume, 0.5f);
    s->PlayOneShot(clip("tap"), 4);  // the volume never goes past full
    // The source's own volume is 0.5 and the call asks for 4, yet the recorded volume is capped at
    // 1.
    EXPECT_FLOAT_EQ(recorder->played()[1].volume, 1.0f);
    // 60 frames are 2 s, four times the length of the 0.5 s clip.
    frames(60);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip plays on";

    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(recorder->played()[0].stopped);

    Log::setCapture(true);
    Log::clearCaptured();
    s->Play();
    s->PlayOneShot(clip("tap"));
    // Still the loop and the first one-shot: both calls on the inactive source were refused and
    // left no entry.
    EXPECT_EQ(recorder->played().size(), 2u);
    EXPECT_NE(Log::captured().find("Play on the inactive audio source S"), std::string::npos)
        << Log::captured();
    Log::setCapture(false);

    s->gameObject().SetActive(true);  // enable again: playOnAwake starts it once more
    ASSERT_EQ(recorder->played().size(), 3u);
    s->PlayOneShot(clip("tap"));
    s->Stop();
    EXPECT_FALSE(s->isPlaying()) << "Stop ends the one-shots too";

    s->clip = AudioClip();
    s->Play();
    // The fourth entry is the one-shot started just before Stop; the Play with an empty clip adds
    // none.
    EXPECT_EQ(recorder->played().size(), 4u) << "no clip, nothing plays";
}

TEST_F(AudioPlayback, ClipsFollowClonesAndShowInTheDump) {
    ASSERT_TRUE(load(json::parse(R"([{"name": "S", "components": [
        {"type": "AudioSource", "clip": "chime", "playOnAwake": false}]}])"))
                    .ok());
    // The source of the copy is a live scene object here, not a template.
    GameObject* copy = scene.Instantiate(*scene.find("S"));
    EXPECT_TRUE(copy->GetComponent<AudioSource>()->clip ==
                scene.find("S")->GetComponent<AudioSource>()->clip);
    json d = StateDump::dumpObject(*copy);
    EXPECT_EQ(d["components"]["AudioSource"]["clip"], "chime");

    // The failing load gets its own scene, so the fixture's objects stay out of it.
    Scene other;
    Log::setCapture(true);
    Log::clearCaptured();
    LoadResult bad =
        SceneLoader(other).load({}, {{"bad.json", json::parse(R"({"objects": [{"name": "S", "components": [
                 {"type": "AudioSource", "clip": "chirp99"}]}]})")}});
    // Capture ends before the first ASSERT, so a failure there cannot leave it on for later tests.
    Log::setCapture(false);
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.message().find("bad.json: S AudioSource.clip: unexpected value"), std::string::npos)
        << bad.message();
    EXPECT_NE(Log::captured().find("audio: no sound \"chirp99\""), std::string::npos) << Log::captured();
}

TEST(AudioDevice, HeadlessRunsNeverOpenOne) {
    // Drops any back end an earlier test left behind, so the choice is made afresh under the
    // headless flag.
    Audio::shutdown();
    Application::isHeadless = true;
    EXPECT_FALSE(Audio::openDevice());
    AudioBackend* used = &Audio::backend();
    EXPECT_NE(Audio::recording(), nullptr);
    EXPECT_EQ(used, Audio::recording()) << "headless sounds go to the recorder";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    Audio::shutdown();
}

// Without a device the game plays silently after one try: a later sound or call must not stall a frame
// trying again.
TEST(AudioDevice, NoDeviceIsTriedOnceAndWarnedOnce) {
    // SDL reads this variable when its audio starts, so an unknown driver name makes opening fail
    // even on a machine with a sound card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Audio::shutdown();
    Log::setCapture(true);
    Log::clearCaptured();
    // With the flag set, openDevice would return false without trying a device, and the failure
    // path would go untested.
    Application::isHeadless = false;
    EXPECT_FALSE(Audio::openDevice());
    EXPECT_NE(Audio::recording(), nullptr) << "sounds go to the recorder at once";
    AudioBackend* used = &Audio::backend();
    EXPECT_FALSE(Audio::openDevice());
    Application::isHeadless = true;
    EXPECT_EQ(used, Audio::recording());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    std::string log = Log::captured();
    size_t first = log.find("no sound device");
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from just past the first match proves that the second openDevice call did
    // not repeat the warning.
    EXPECT_EQ(log.find("no sound device", first + 1), std::string::npos) << log;
    Log::setCapture(false);
    Audio::shutdown();
    // The environment belongs to the whole process, so the unusable driver must not stay set for
    // later tests.
    unsetenv("SDL_AUDIODRIVER");
}

// SDL's dummy driver mixes without a sound card, so the mixer back end runs here for real.
TEST(AudioDevice, MixerPlaysAndStopsOnTheDummyDriver) {
    ScratchDir dir;
    dir.write("chime.wav", wavOfLength(0.5));
    AudioClip::setSearchPaths({dir.path().string()});
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::shutdown();
    Application::isHeadless = false;
    bool opened = Audio::openDevice();
    // Put back right after opening, before the skip below can leave the test.
    Application::isHeadless = true;
    if (!opened) GTEST_SKIP() << "SDL has no dummy audio driver here";
    // No recorder means the sounds below go through the mixer.
    EXPECT_EQ(Audio::recording(), nullptr);
    {
        // The inner block destroys the scene and its source before the back end is shut down.
        Scene scene;
        GameObject* o = scene.createObject("S");
        auto* s = o->AddComponent<AudioSource>();
        s->clip = AudioClip::Load("chime").clip;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        s->Stop();
        EXPECT_FALSE(s->isPlaying());
        json dump = StateDump::dump(scene);
        EXPECT_FALSE(dump.contains("audio")) << "only the recorder lists sounds in the dump";
    }
    Audio::shutdown();
    // Shutting down must also release SDL's audio subsystem, not just the mixer.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    AudioClip::setSearchPaths({});
}

// The real session and driver: a tap reaches the button, its handler plays a generated clip by name, and
// the dump lists it; no sound device is touched.
TEST(HeadlessAudio, TheDumpListsAClipPlayedByAButtonHandler) {
    registerTestTypes();
    ScratchDir data;
    Audio::shutdown();
    {
        // The session lives in its own block and is gone before the dumps are read.
        GameSession session;
        Options o;
        o.headless = true;
        o.dataDir = data.path().string();
        o.assetsDir = std::string(GAME_TESTS_DIR) + "/platform/audio/fixtures/scene";
        o.seed = 1;
        ASSERT_EQ(session.start(o), "");
        HeadlessDriver driver(session);
        // The first dump comes before any scripted frame. After two frames the tap's press falls
        // in frame 3, and the one second wait outlasts the chirp.
        json script = json::parse(R"([{"dump": "before.json"}, {"frames": 2}, {"tap": [100, 100]},
                                      {"wait": 1}, {"dump": "after.json"}])");
        ASSERT_EQ(driver.runSteps(script, data.path().string()), "");
    }
    auto read = [&](const char* name) {
        std::ifstream in(data.path() / name);
        return json::parse(in);
    };
    // The list is present but empty before the first sound, so readers of a dump can tell silence
    // from a run without a recorder.
    EXPECT_EQ(read("before.json")["audio"], (json{{"played", json::array()}}));
    json played = read("after.json")["audio"]["played"];
    ASSERT_EQ(played.size(), 1u) << played.dump();
    EXPECT_EQ(played[0]["clip"], "chirp1");
    EXPECT_EQ(played[0]["source"], "Bird");
    EXPECT_EQ(played[0]["frame"], 3);
    EXPECT_FALSE(played[0]["playing"].get<bool>()) << "a chirp is over a second later";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    Audio::shutdown();
}
