/*
 * Owns the process's single audio backend, either a mixer on a real device or a recorder that only
 * headless or deviceless runs get by default, and chooses it on first use. Replacements go through
 * install, which keeps the state dump's audio section present exactly while a recorder is in
 * place.
 */
#include "platform/audio/Audio.h"

#include <atomic>

#include "platform/audio/MixerAudio.h"
#include "platform/audio/RecordingAudio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StateDump.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}

void install(std::unique_ptr<AudioBackend> b);

void install(std::unique_ptr<AudioBackend> b) {
    current() = std::move(b);
    if (Audio::recording())
        StateDump::addSection("audio",
                              [] { return Audio::recording() ? Audio::recording()->toJson() : json(); });
    else
        StateDump::removeSection("audio");
}
}  // namespace

AudioBackend& Audio::backend() {
    if (!current()) {
        if (Application::isHeadless || !openDevice()) useRecording();
    }
    return *current();
}

bool Audio::openDevice() {
    if (Application::isHeadless) {
        Log::warning("audio: headless runs open no sound device");
        return false;
    }
    // Asked once a run: a failed open is not retried by later sounds (each try stalls a frame).
    if (current()) return !recording();
    std::string error;
    auto mixer = MixerAudio::open(error);
    if (!mixer) {
        Log::warning("audio: no sound device (" + error + "); sounds are not heard");
        // With the recorder installed, later calls find a backend and return false without trying
        // the device again.
        useRecording();
        return false;
    }
    install(std::move(mixer));
    return true;
}

RecordingAudio& Audio::useRecording() {
    install(std::make_unique<RecordingAudio>());
    return *recording();
}

RecordingAudio* Audio::recording() {
    // Null both when a mixer is in place and when there is no backend yet.
    return dynamic_cast<RecordingAudio*>(current().get());
}

void Audio::shutdown() {
    // The next call to backend() would choose afresh.
    install(nullptr);
}

uint64_t Audio::newVoice() {
    // Numbering starts at 1, and the atomic counter gives concurrent callers different numbers.
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace engine
