/*
 * Plays clips on a fixed set of SDL_mixer channels. A sound's clip is first converted to the
 * device's format, or taken from the chunks already converted, then started on the first idle
 * channel, which is labelled with a new voice id. Stopping and querying search those labels for
 * the id. Converted chunks stay until the back end is destroyed.
 */
#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstring>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr int kChannels = 32;  // sounds at once; a sound beyond that is dropped

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card libasound writes eight lines of its own to standard error on every try; what
// went wrong reaches our one warning through SDL's error text instead.
void quietAlsa() {
    // A static initialiser runs the lambda once, however often open is tried. The library handle
    // is kept open, and a system without the library simply skips this step.
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
        if (set) set(&dropAlsaMessage);
        return true;
    }();
    (void)done;
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(std::string& error) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // Asks for 44100 Hz, 16-bit stereo with a buffer of 1024 frames, about 23 ms. On failure the
    // audio subsystem started above is shut down again.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto m = std::make_unique<MixerAudio>(DeviceOpened{});
    // The device may run at other settings than requested, so conversions use what it reports.
    Mix_QuerySpec(&m->deviceRate_, &m->deviceFormat_, &m->deviceChannels_);
    m->channelVoice_.assign(size_t(Mix_AllocateChannels(kChannels)), 0);
    return m;
}

MixerAudio::~MixerAudio() {
    // Channels read from the chunks while playing, so they are halted before any chunk is freed,
    // and the device is closed after that.
    Mix_HaltChannel(-1);
    for (auto& [_, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunkFor(const AudioClip& clip) {
    // The key is the address of the clip's data. The clip copy in the entry keeps that address
    // from being reused by another sound.
    if (auto it = chunks_.find(clip.key()); it != chunks_.end()) return it->second.chunk;
    const PcmData& pcm = clip.pcm();
    SDL_AudioCVT cvt;
    int needed = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, uint8_t(pcm.channels), pcm.frequency, deviceFormat_,
                                   uint8_t(deviceChannels_), deviceRate_);
    if (needed < 0) {
        Log::error("audio: " + clip.name() + " cannot be converted for the sound device: " + SDL_GetError());
        return nullptr;
    }
    Converted c;
    c.clip = clip;
    size_t bytes = pcm.samples.size() * sizeof(int16_t);
    c.bytes.resize(bytes * size_t(needed ? cvt.len_mult : 1));
    std::memcpy(c.bytes.data(), pcm.samples.data(), bytes);
    if (needed) {
        cvt.buf = c.bytes.data();
        cvt.len = int(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::error("audio: " + clip.name() +
                       " cannot be converted for the sound device: " + SDL_GetError());
            return nullptr;
        }
        // Trims the spare conversion space. This must precede the chunk's creation, since the
        // chunk points into these bytes and takes its length from them.
        c.bytes.resize(size_t(cvt.len_cvt));
    }
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), uint32_t(c.bytes.size()));
    if (!c.chunk) {
        Log::error("audio: " + clip.name() + ": " + Mix_GetError());
        return nullptr;
    }
    // Moving the entry into the map moves the vector without relocating its bytes, so the chunk's
    // pointer stays valid.
    return chunks_.emplace(clip.key(), std::move(c)).first->second.chunk;
}

uint64_t MixerAudio::play(const PlayRequest& r) {
    if (!r.clip) return 0;
    Mix_Chunk* chunk = chunkFor(r.clip);
    if (!chunk) return 0;
    // The volume is set on a free channel before the sound starts there, so no sample plays at the
    // volume of the channel's previous sound.
    int channel = -1;
    for (size_t i = 0; i < channelVoice_.size() && channel < 0; ++i)
        if (!Mix_Playing(int(i))) channel = int(i);
    if (channel < 0) return 0;
    // Adding 0.5 rounds to the nearest of the mixer's 128 steps: 0.7 gives 89.6 and becomes 90.
    Mix_Volume(channel, int(r.volume * MIX_MAX_VOLUME + 0.5f));
    if (Mix_PlayChannel(channel, chunk, r.loop ? -1 : 0) != channel) return 0;
    uint64_t voice = Audio::newVoice();
    // Overwrites the id of the channel's previous sound, so an old voice can no longer stop or
    // query the new one.
    channelVoice_[size_t(channel)] = voice;
    return voice;
}

int MixerAudio::channelOf(uint64_t voice) const {
    for (size_t i = 0; i < channelVoice_.size(); ++i)
        if (channelVoice_[i] == voice) return int(i);
    return -1;
}

void MixerAudio::stop(uint64_t voice) {
    int channel = channelOf(voice);
    // A finished sound leaves its id on the channel, so a match alone does not mean that it is
    // playing.
    if (channel >= 0 && Mix_Playing(channel)) Mix_HaltChannel(channel);
}

bool MixerAudio::isPlaying(uint64_t voice) const {
    // Zero also labels channels that have not been used yet, so it must not reach the search.
    if (voice == 0) return false;
    int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel);
}

}  // namespace engine
