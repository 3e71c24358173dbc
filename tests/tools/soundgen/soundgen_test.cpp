// The sounds the build generates: all there, short, mastered, click-free, distinct and reproducible.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFixtures.h"

// POSIX leaves this declaration to the program; it is passed to posix_spawn so the generator
// inherits the test's environment.
extern char** environ;

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Both length limits are inclusive. The table also fixes how many WAV files the generator must
// write, so a new sound needs a row here.
struct Expected {
    const char* name;
    float minSeconds, maxSeconds;
};
// Short, soft and distinct per event; only the success jingle runs past a second.
const Expected kSounds[] = {
    {"chirp1", 0.05f, 0.35f}, {"chirp2", 0.05f, 0.35f}, {"chirp3", 0.05f, 0.35f}, {"chirp4", 0.05f, 0.35f},
    {"chirp5", 0.05f, 0.35f}, {"wrong", 0.1f, 0.6f},    {"correct1", 0.2f, 1.0f}, {"correct2", 0.2f, 1.0f},
    {"combo1", 0.2f, 1.0f},   {"combo2", 0.2f, 1.0f},   {"success", 1.0f, 2.5f},  {"failed", 0.3f, 1.0f},
    {"beep", 0.05f, 0.4f},    {"click", 0.01f, 0.15f},  {"pop", 0.05f, 0.5f},
};

// Full scale is 32768, so 16384 gives about -6 dBFS. Silence gives minus infinity, which fails the
// lower peak limit.
double dbfs(double linear) {
    return 20 * std::log10(linear / 32768.0);
}

double peakDbfs(const AudioClip& c) {
    int peak = 0;
    // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
    for (int16_t s : c.pcm().samples) peak = std::max(peak, std::abs(int(s)));
    return dbfs(peak);
}

// Loudness as the ear takes a short effect: the RMS of its loudest 100 ms.
double loudnessDbfs(const AudioClip& c) {
    const std::vector<int16_t>& s = c.pcm().samples;
    // At 44100 Hz the window is 4410 samples; a shorter clip, such as a 50 ms click of 2205, is
    // measured whole.
    const size_t window = std::min<size_t>(s.size(), size_t(c.frequency()) / 10);
    double best = 0;
    // The window moves by a tenth of its length, 441 samples or 10 ms at full size, so
    // neighbouring windows overlap and a loud passage is not missed between them.
    for (size_t at = 0; at + window <= s.size(); at += window / 10) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(s[i]) * s[i];
        best = std::max(best, std::sqrt(sum / double(window)));
    }
    return dbfs(best);
}

AudioClip load(const char* name) {
    AudioClip::Loaded l =
        AudioClip::LoadFile((fs::path(GAME_SOUNDS_DIR) / (std::string(name) + ".wav")).string());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a clip.
    EXPECT_TRUE(l) << name << ": " << l.error;
    return std::move(l.clip);
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an empty
// string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

TEST(GeneratedSounds, AreShortMasteredAndClickFree) {
    std::set<std::string> contents;
    for (auto& e : kSounds) {
        fs::path file = fs::path(GAME_SOUNDS_DIR) / (std::string(e.name) + ".wav");
        AudioClip::Loaded l = AudioClip::LoadFile(file.string());
        ASSERT_TRUE(l) << l.error;
        const AudioClip& c = l.clip;
        EXPECT_GE(c.length(), e.minSeconds) << e.name;
        EXPECT_LE(c.length(), e.maxSeconds) << e.name;
        EXPECT_EQ(c.frequency(), 44100) << e.name;
        // Loud enough for a phone speaker, with headroom left for the mixer.
        EXPECT_LE(peakDbfs(c), -1.0) << e.name << " peaks too close to full scale";
        // Together with the check above, the largest sample must lie between about 23198 and
        // 29204.
        EXPECT_GE(peakDbfs(c), -3.0) << e.name << " is mastered too quietly";
        EXPECT_EQ(c.pcm().samples.front(), 0) << e.name << " starts with a click";
        EXPECT_EQ(c.pcm().samples.back(), 0) << e.name << " ends with a click";
        // The set holds whole file contents, so insert reports false when an earlier sound has
        // identical bytes.
        EXPECT_TRUE(contents.insert(readAll(file)).second) << e.name << " is a copy of another sound";
    }
}

TEST(GeneratedSounds, RewardsAreAtLeastAsLoudAsTheWrongTapBuzz) {
    // Compares the loudest 100 ms rather than peaks, since sounds with similar peaks can differ
    // much in loudness.
    const double buzz = loudnessDbfs(load("wrong"));
    for (const char* reward : {"correct1", "correct2", "combo1", "combo2", "success"})
        EXPECT_GE(loudnessDbfs(load(reward)), buzz) << reward << " is quieter than the buzz";
}

TEST(GeneratedSounds, TheGeneratorWritesTheSameBytesEveryTime) {
    audiotest::ScratchDir out;
    std::string program = SOUNDGEN_PATH, dir = out.path().string();
    // argv needs writable char pointers, so both strings are named locals that stay alive through
    // the spawn.
    char* argv[] = {program.data(), dir.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has meaning only after a normal exit, so WIFEXITED comes first; a generator
    // killed by a signal fails here too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (auto& e : kSounds) {
        std::string name = std::string(e.name) + ".wav";
        EXPECT_EQ(readAll(out.path() / name), readAll(fs::path(GAME_SOUNDS_DIR) / name)) << name;
    }
    size_t files = 0;
    // Counts only .wav files, because the generator also writes sounds.stamp. The count also
    // catches a sound missing from both folders, which would compare equal above as two empty
    // strings.
    for (auto& f : fs::directory_iterator(out.path())) files += f.path().extension() == ".wav";
    EXPECT_EQ(files, std::size(kSounds)) << "a sound without a row in this table";
}
