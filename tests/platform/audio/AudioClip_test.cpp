/*
 * Checks WAV decoding from bytes in memory, then the loading of named clips from search folders.
 * The decoding tests build their files with the audiotest helpers and also hold the short 16-bit
 * reader to the results SDL gives. The ClipLoading tests write files to a scratch folder, make it
 * the search path and load by name, covering caching, folder order, error texts, refused names and
 * clips as JSON scene fields.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

using namespace engine;
using namespace audiotest;

TEST(WavDecode, ReadsPcmShapes) {
    struct Case {
        const char* what;
        WavFormat spec;
    };
    // The braces fill WavFormat in order: format, channels, rate, bits, frames.
    const Case cases[] = {
        {"16-bit mono", {1, 1, 44100, 16, 441}}, {"16-bit stereo", {1, 2, 22050, 16, 100}},
        {"8-bit mono", {1, 1, 8000, 8, 80}},     {"24-bit mono", {1, 1, 8000, 24, 40}},
        {"float mono", {3, 1, 8000, 32, 40}},    {"8-bit stereo", {1, 2, 8000, 8, 10}},
    };
    for (auto& c : cases) {
        WavResult r = decodeWav(wav(c.spec));
        ASSERT_TRUE(r.pcm) << c.what << ": " << r.error;
        EXPECT_EQ(r.pcm->frequency, int(c.spec.rate)) << c.what;
        EXPECT_EQ(r.pcm->channels, c.spec.channels) << c.what;
        // The count covers all channels together: 100 stereo frames give 200 samples.
        EXPECT_EQ(r.pcm->samples.size(), size_t(c.spec.frames * c.spec.channels)) << c.what;
    }
    // 8-bit samples are unsigned around 128; they come out centred on zero at 16-bit scale.
    WavResult eight = decodeWav(wav({1, 1, 8000, 8, 80}));
    EXPECT_EQ(eight.pcm->samples[0], 0);
    // Sample 1 is written as 128 + int(0.25 * sin(0.1) * 127) = 128 + 3, so it is expected near 3
    // * 256 = 768.
    EXPECT_NEAR(eight.pcm->samples[1], int(0.25 * std::sin(0.1) * 127) * 256, 1);
}

TEST(WavDecode, SkipsUnknownChunksAndOddPadding) {
    WavFormat s;
    std::string extra = "LIST";
    // The size field says 3 although 4 bytes follow. A reader that does not skip the pad byte
    // looks for the next chunk header one byte early and misses the samples.
    put32(extra, 3);
    extra += "abc";
    extra += '\0';  // pad byte of an odd-sized chunk
    WavResult r = decodeWav(riff(fmtChunk(s) + extra + dataChunk(s)));
    ASSERT_TRUE(r.pcm) << r.error;
    EXPECT_EQ(r.pcm->samples.size(), s.frames);
}

TEST(WavDecode, RejectsDamagedOrUnsupportedFiles) {
    WavFormat s;
    std::string good = wav(s);
    std::string fmtShort = "fmt ";
    put32(fmtShort, 8);
    fmtShort += std::string(8, '\0');
    WavFormat badAlign = s;
    std::string misaligned = fmtChunk(badAlign);
    // The offset is the 4-byte id, the 4-byte size and 12 bytes of format fields. The low byte
    // there changes the alignment from 2 to 7, which does not fit 16-bit mono.
    misaligned[4 + 4 + 12] = 7;  // block align
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Each error is matched as a part of the text. The AVI case passes its length of 12 because
    // the literal holds zero bytes that would otherwise end it. The cut at 20 bytes keeps the
    // 12-byte RIFF header and the 8-byte chunk header, so the format body is gone entirely.
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"a few bytes", "RIFF\x10", "Could not read RIFF header"},
        {"another RIFF kind", std::string("RIFF\x04\0\0\0AVI ", 12), "not a Waveform file"},
        {"cut inside the samples", good.substr(0, good.size() - 100),
         "Could not read data of WAVE data chunk"},
        {"cut inside the format", good.substr(0, 20), "Could not seek to WAVE chunk header"},
        {"no format", riff(dataChunk(s)), "Missing fmt chunk"},
        {"no samples chunk", riff(fmtChunk(s)), "Missing data chunk"},
        {"short format", riff(fmtShort + dataChunk(s)), "fmt chunk length (too small)"},
        {"compressed", wav({0x55, 1, 8000, 16, 10}), "MPEG formats not supported"},
        {"six channels", wav({1, 6, 8000, 16, 10}), "unsupported channel count 6"},
        {"silly rate", wav({1, 1, 100, 16, 10}), "unsupported sample rate 100"},
        {"zero frames", wav({1, 1, 8000, 16, 0}), "no samples"},
        {"inconsistent alignment", riff(misaligned + dataChunk(s)), "Unsupported block alignment"},
    };
    for (auto& c : cases) {
        WavResult r = decodeWav(c.bytes);
        EXPECT_FALSE(r.pcm) << c.what;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": got \"" << r.error << "\"";
    }
}

// The plain 16-bit files read without SDL must come out exactly as SDL reads them, and anything
// the short reader is not sure of must go to SDL.
TEST(WavDecode, PlainPcmReadsAsSdlDoes) {
    WavFormat mono;
    WavFormat stereo{1, 2, 44100, 16, 301};
    std::string good = wav(mono);
    // Overwrites the four size bytes after the RIFF tag; the bytes are taken by value, so the
    // caller's file stays as it was.
    auto withRiffSize = [](std::string b, uint32_t size) {
        std::string field;
        put32(field, size);
        return b.replace(4, 4, field);
    };
    std::string list = "LIST";
    put32(list, 4);
    list += "abcd";
    std::string fmt18 = fmtChunk(mono);
    // Raises the chunk's size from 16 to 18 to match the two zero bytes added next.
    fmt18[4] = 18;
    fmt18 += std::string(2, '\0');
    std::string byteRateOff = fmtChunk(mono);
    // Flips the lowest bit of the byte rate, so 16000 becomes 16001 and no longer equals rate
    // times frame size.
    byteRateOff[4 + 4 + 8] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        bool plain;  // read without SDL
    };
    // The correct RIFF size is the file size minus 8. For the 1644-byte mono file that is 1636, so
    // the two wrong sizes are 8 too large and 2 too small. In the last case the file has grown by
    // one byte, and size() - 7 = 1637 is right for it, which leaves the odd trailing byte as the
    // only irregularity.
    const Case cases[] = {
        {"mono", good, true},
        {"stereo", wav(stereo), true},
        {"one frame", wav({1, 1, 8000, 16, 1}), true},
        {"highest rate", wav({1, 2, 192000, 16, 20}), true},
        {"8-bit", wav({1, 1, 8000, 8, 80}), false},
        {"float", wav({3, 1, 8000, 32, 40}), false},
        {"a chunk before the samples", riff(fmtChunk(mono) + list + dataChunk(mono)), false},
        {"a chunk after the samples", riff(fmtChunk(mono) + dataChunk(mono) + list), false},
        {"an 18-byte format", riff(fmt18 + dataChunk(mono)), false},
        {"byte rate that does not fit", riff(byteRateOff + dataChunk(mono)), false},
        {"RIFF size too large", withRiffSize(good, uint32_t(good.size())), false},
        {"RIFF size too small", withRiffSize(good, uint32_t(good.size() - 10)), false},
        {"odd byte after the samples", withRiffSize(good + '\0', uint32_t(good.size() - 7)), false},
    };
    for (auto& c : cases) {
        std::optional<PcmData> plain = decodePlainPcm16(c.bytes);
        EXPECT_EQ(plain.has_value(), c.plain) << c.what;
        WavResult sdl = decodeWavWithSdl(c.bytes);
        WavResult both = decodeWav(c.bytes);
        // This holds for files the short reader declines as well: decodeWav must accept or refuse
        // exactly as SDL does, with the same error text.
        ASSERT_EQ(both.pcm.has_value(), sdl.pcm.has_value()) << c.what << ": " << sdl.error;
        EXPECT_EQ(both.error, sdl.error) << c.what;
        // A file the short reader declined has no samples of its own to compare.
        if (!plain) continue;
        ASSERT_TRUE(sdl.pcm) << c.what << ": SDL refuses what the short reader took: " << sdl.error;
        EXPECT_EQ(plain->frequency, sdl.pcm->frequency) << c.what;
        EXPECT_EQ(plain->channels, sdl.pcm->channels) << c.what;
        EXPECT_EQ(plain->samples, sdl.pcm->samples) << c.what;
        EXPECT_EQ(both.pcm->samples, sdl.pcm->samples) << c.what;
    }
}

class ClipLoading : public ::testing::Test {
  protected:
    void SetUp() override { AudioClip::setSearchPaths({dir.path().string()}); }
    // The search path is static and would otherwise still name the scratch folder after it is
    // deleted.
    void TearDown() override { AudioClip::setSearchPaths({}); }
    ScratchDir dir;
};

TEST_F(ClipLoading, LoadsByNameOnceAndReportsItsShape) {
    dir.write("chirp1.wav", wavOfLength(0.25));
    dir.write("birds/robin.wav", wavOfLength(0.5));
    AudioClip::Loaded a = AudioClip::Load("chirp1");
    ASSERT_TRUE(a) << a.error;
    EXPECT_EQ(a.clip.name(), "chirp1");
    EXPECT_FLOAT_EQ(a.clip.length(), 0.25f);
    // 0.25 s at 8000 Hz is 2000 samples.
    EXPECT_EQ(a.clip.samples(), 2000);
    EXPECT_EQ(a.clip.frequency(), 8000);
    EXPECT_EQ(a.clip.channels(), 1);
    EXPECT_TRUE(AudioClip::Load("chirp1").clip == a.clip) << "a second load is the cached clip";

    AudioClip::Loaded sub = AudioClip::Load("birds/robin");
    ASSERT_TRUE(sub) << sub.error;
    EXPECT_EQ(sub.clip.name(), "birds/robin");
}

TEST_F(ClipLoading, EarlierFoldersWin) {
    ScratchDir authored;
    dir.write("beep.wav", wavOfLength(0.5));
    authored.write("beep.wav", wavOfLength(0.125));
    // Both folders hold a beep.wav, and the length tells which was read: 0.125 s from the first
    // folder, 0.5 s from the second.
    AudioClip::setSearchPaths({authored.path().string(), dir.path().string()});
    EXPECT_FLOAT_EQ(AudioClip::Load("beep").clip.length(), 0.125f);
}

TEST_F(ClipLoading, ShortOrMissingFilesGiveClearErrors) {
    std::string good = wavOfLength(0.25);
    // 54 bytes keep the 44 bytes of headers and 10 of the 4000 sample bytes, so the format reads
    // well and the samples come up short.
    std::string shortFile = dir.write("broken.wav", good.substr(0, 54));
    AudioClip::Loaded broken = AudioClip::Load("broken");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.error, shortFile + ": Could not read data of WAVE data chunk");

    AudioClip::Loaded missing = AudioClip::Load("nothing");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, "no sound \"nothing\" in " + dir.path().string());

    AudioClip::Loaded file = AudioClip::LoadFile(dir.file("gone.wav"));
    EXPECT_FALSE(file);
    EXPECT_NE(file.error.find(dir.file("gone.wav") + ": cannot be read"), std::string::npos) << file.error;
}

TEST_F(ClipLoading, NamesCannotLeaveTheSoundFolders) {
    ScratchDir outside;
    outside.write("secret.wav", wavOfLength(0.1));
    dir.write("inner/x.wav", wavOfLength(0.1));
    // The first four names would lead to existing files if simply joined to the folder and given
    // the extension. The error must therefore concern the name itself, not a missing file.
    for (std::string name : {"../" + outside.path().filename().string() + "/secret", outside.file("secret"),
                             std::string("inner/../inner/x"), std::string("inner//x"), std::string("x.wav"),
                             std::string(""), std::string("inner/")}) {
        AudioClip::Loaded r = AudioClip::Load(name);
        EXPECT_FALSE(r) << name;
        EXPECT_NE(r.error.find("is not a sound name"), std::string::npos) << name << ": " << r.error;
    }
}

TEST_F(ClipLoading, ClipsAreSceneFieldsByName) {
    dir.write("chirp2.wav", wavOfLength(0.1));
    struct Holder {
        AudioClip clip;
        std::vector<AudioClip> list;
        void fields(FieldVisitor& v) {
            v.field("clip", clip);
            v.field("list", list);
        }
    };
    // The null entry must survive as an empty clip, so that later list entries keep their index;
    // writing turns it back into null.
    json in = {{"clip", "chirp2"}, {"list", {"chirp2", nullptr}}};
    Holder h;
    FieldVisitor r(FieldVisitor::Mode::Read, in, nullptr);
    h.fields(r);
    EXPECT_TRUE(r.errors().empty());
    EXPECT_EQ(h.clip.name(), "chirp2");
    ASSERT_EQ(h.list.size(), 2u);
    EXPECT_FALSE(h.list[1]);

    json out = json::object();
    FieldVisitor w(FieldVisitor::Mode::Write, out, nullptr);
    h.fields(w);
    EXPECT_EQ(out, (json{{"clip", "chirp2"}, {"list", {"chirp2", nullptr}}}));

    // One unknown name and one value of the wrong type. The visitor's errors only say which field
    // was refused, while the reason goes to the log, so both are checked.
    json bad = {{"clip", "chirp9"}, {"list", {3}}};
    FieldVisitor rb(FieldVisitor::Mode::Read, bad, nullptr);
    Log::setCapture(true);
    Log::clearCaptured();
    h.fields(rb);
    Log::setCapture(false);
    EXPECT_EQ(rb.errors(), (std::vector<std::string>{"clip: unexpected value", "list[0]: unexpected value"}));
    EXPECT_NE(Log::captured().find("audio: no sound \"chirp9\" in " + dir.path().string()), std::string::npos)
        << Log::captured();
    EXPECT_NE(Log::captured().find("audio: a clip is named by a text, not 3"), std::string::npos);
}
