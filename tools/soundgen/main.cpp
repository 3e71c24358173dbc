// Writes the game's sound effects as 16-bit mono WAV files into the folder given on the command line,
// then a "sounds.stamp" file so the build knows they are there. The output depends on nothing but this
// program: the same build writes the same bytes every time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

size_t frames(double seconds) {
    return size_t(std::lround(seconds * kRate));
}

double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Small deterministic noise source (xorshift), so the output never depends on a library's generator.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483647.5 - 1.0;
    }

  private:
    uint32_t state_;
};

// Smooth start and end of a segment: raised-cosine ramps, so nothing clicks.
double ramp(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(kPi * x);
}

double envelope(double t, double length, double attack, double release) {
    return ramp(t / attack) * ramp((length - t) / release);
}

// A soft mallet tone: a sine with a few quiet partials, each fading faster than the one below.
void mallet(Samples& out, double start, double freq, double length, double amp, double decay) {
    static const double partials[][3] = {
        {1.0, 1.0, 1.0}, {2.0, 0.28, 1.8}, {3.0, 0.09, 2.6}, {4.2, 0.03, 4.0}};
    size_t first = frames(start), n = frames(length);
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        for (auto& p : partials)
            v += p[1] * std::exp(-t * p[2] / decay) * std::sin(2 * kPi * freq * p[0] * t);
        out[first + i] += amp * v * envelope(t, length, 0.004, 0.03);
    }
}

// A pitch glide with a little vibrato: the body of a bird's chirp.
void glide(Samples& out, double start, double length, double f0, double f1, double amp, double vibratoHz,
           double vibratoDepth) {
    size_t first = frames(start), n = frames(length);
    double phase = 0;
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        double t = double(i) / kRate, x = t / length;
        double f = f0 * std::pow(f1 / f0, x) * (1 + vibratoDepth * std::sin(2 * kPi * vibratoHz * t));
        phase += 2 * kPi * f / kRate;
        double body = std::sin(phase) + 0.12 * std::sin(2 * phase);
        out[first + i] += amp * body * envelope(t, length, 0.008, length * 0.45);
    }
}

// A band-limited square-like tone (odd harmonics only, rolled off) that dies away, for the buzz.
void hum(Samples& out, double start, double length, double freq, double amp, double decay) {
    size_t first = frames(start), n = frames(length);
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        double t = double(i) / kRate;
        double v = 0;
        for (int h = 1; h * freq < 1800; h += 2)
            v += std::sin(2 * kPi * freq * h * t) / (h * h * 0.6 + 0.4 * h);
        out[first + i] += amp * v * std::exp(-t * decay) * envelope(t, length, 0.012, 0.04);
    }
}

double fromDb(double db) {
    return std::pow(10.0, db / 20);
}

// Every sound peaks between -3 and -1 dBFS: loud on a phone speaker, with headroom for the mixer.
// Scales to the given peak and fades both ends to exactly zero. A drive above zero first runs the
// sound through a soft saturator, which lifts its body against its attack: short struck tones would
// otherwise be quiet beside a steady one of the same peak.
Samples finish(Samples s, double peakDb, double drive = 0) {
    auto normalise = [&s](double peak) {
        double max = 0;
        for (double v : s) max = std::max(max, std::abs(v));
        if (max > 0)
            for (double& v : s) v *= peak / max;
    };
    if (drive > 0) {
        normalise(1);
        for (double& v : s) v = std::tanh(drive * v) / std::tanh(drive);
    }
    normalise(fromDb(peakDb));
    size_t fade = std::min(frames(0.004), s.size() / 2);
    for (size_t i = 0; i < fade; ++i) {
        double g = ramp(double(i) / double(fade));
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    return s;
}

Samples chirp(double length, const std::vector<std::array<double, 5>>& syllables) {
    Samples s(frames(length));
    for (auto& [start, len, f0, f1, vib] : syllables) glide(s, start, len, f0, f1, 1.0, vib, 0.015);
    return finish(std::move(s), -2.8);  // high pitches sound loud; kept below the chimes
}

Samples wrongBuzz() {
    Samples s(frames(0.34));
    // Two short falling knocks: it says "no" plainly but stays below the rewards.
    hum(s, 0.0, 0.13, 155, 1.0, 10);
    hum(s, 0.17, 0.15, 138, 1.0, 10);
    return finish(std::move(s), -2.8);
}

Samples arpeggio(double length, const std::vector<int>& notes, double step, double noteLength) {
    Samples s(frames(length));
    for (size_t i = 0; i < notes.size(); ++i)
        mallet(s, step * double(i), noteHz(notes[i]), noteLength, 1.0, 0.22);
    return finish(std::move(s), -1.2, 3);
}

Samples successJingle() {
    Samples s(frames(1.9));
    const int melody[] = {72, 76, 79, 84};  // C E G C
    for (int i = 0; i < 4; ++i) mallet(s, 0.13 * i, noteHz(melody[i]), 0.45, 1.0, 0.25);
    // The closing chord rings out under the last note.
    for (int n : {72, 76, 79, 84}) mallet(s, 0.62, noteHz(n), 1.26, 0.55, 0.55);
    mallet(s, 0.62, noteHz(88), 1.2, 0.25, 0.45);
    return finish(std::move(s), -1.2, 3);
}

Samples failedSound() {
    Samples s(frames(0.95));
    const int notes[] = {67, 64, 60};  // G E C, falling
    for (int i = 0; i < 3; ++i) {
        size_t first = frames(0.22 * i), n = frames(i == 2 ? 0.5 : 0.26);
        double f = noteHz(notes[i]);
        double phase = 0;
        for (size_t k = 0; k < n && first + k < s.size(); ++k) {
            double t = double(k) / kRate;
            double sag = i == 2 ? 1 - 0.04 * (t / 0.5) : 1;  // the last note droops a little
            phase += 2 * kPi * f * sag / kRate;
            double tri = 0;
            for (int h = 1; h <= 7; h += 2) tri += ((h / 2) % 2 ? -1 : 1) * std::sin(h * phase) / (h * h);
            s[first + k] += tri * std::exp(-t * 2.2) * envelope(t, double(n) / kRate, 0.01, 0.08);
        }
    }
    return finish(std::move(s), -2);
}

Samples beep() {
    Samples s(frames(0.16));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = (std::sin(2 * kPi * 988 * t) + 0.1 * std::sin(2 * kPi * 1976 * t)) *
               envelope(t, 0.16, 0.01, 0.06);
    }
    return finish(std::move(s), -2.8);
}

Samples click() {
    Samples s(frames(0.05));
    Noise noise(7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = (std::sin(2 * kPi * 1700 * t) + 0.25 * noise.next()) * std::exp(-t * 120) * ramp(t / 0.002);
    }
    return finish(std::move(s), -1.5, 3);
}

Samples pop() {
    Samples s(frames(0.3));
    Noise noise(11);
    double low = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        // Noise through a one-pole low-pass that closes as the burst fades, over a falling thump.
        double cutoff = 0.5 * std::exp(-t * 18);
        low += cutoff * (noise.next() - low);
        phase += 2 * kPi * (150 + 450 * std::exp(-t * 30)) / kRate;
        s[i] = (0.8 * low + 0.6 * std::sin(phase)) * std::exp(-t * 16) * ramp(t / 0.003);
    }
    return finish(std::move(s), -1.5, 3);
}

struct Sound {
    const char* name;
    std::function<Samples()> make;
};

const std::vector<Sound>& sounds() {
    // clang-format off
    static const std::vector<Sound> list = {
        // {start, length, from Hz, to Hz, vibrato Hz} per syllable
        {"chirp1", [] { return chirp(0.14, {{0.0, 0.13, 2600, 4100, 30}}); }},
        {"chirp2", [] { return chirp(0.20, {{0.0, 0.07, 3200, 4300, 0}, {0.09, 0.10, 3600, 4600, 0}}); }},
        {"chirp3", [] { return chirp(0.18, {{0.0, 0.17, 4400, 2900, 24}}); }},
        {"chirp4", [] { return chirp(0.26, {{0.0, 0.06, 3000, 3800, 0}, {0.08, 0.06, 3000, 3800, 0},
                                            {0.16, 0.09, 3300, 4400, 0}}); }},
        {"chirp5", [] { return chirp(0.22, {{0.0, 0.10, 2200, 3300, 40}, {0.11, 0.10, 3300, 2500, 40}}); }},
        {"wrong", wrongBuzz},
        // {length, MIDI notes, seconds between notes, note length}
        {"correct1", [] { return arpeggio(0.6, {79, 84}, 0.09, 0.5); }},
        {"correct2", [] { return arpeggio(0.6, {81, 88}, 0.09, 0.5); }},
        {"combo1", [] { return arpeggio(0.8, {76, 79, 84}, 0.08, 0.55); }},
        {"combo2", [] { return arpeggio(0.85, {72, 76, 79, 86}, 0.07, 0.6); }},
        {"success", successJingle},
        {"failed", failedSound},
        {"beep", beep},
        {"click", click},
        {"pop", pop},
    };
    // clang-format on
    return list;
}

void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

std::string wavBytes(const Samples& s) {
    uint32_t dataBytes = uint32_t(s.size() * 2);
    std::string out = "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (double v : s) put16(out, uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767))));
    return out;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: soundgen OUTPUT_DIR\n";
        return 2;
    }
    fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::cerr << "soundgen: cannot create " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    for (auto& sound : sounds()) {
        fs::path file = dir / (std::string(sound.name) + ".wav");
        if (!writeFile(file, wavBytes(sound.make()))) {
            std::cerr << "soundgen: cannot write " << file << "\n";
            return 1;
        }
    }
    if (!writeFile(dir / "sounds.stamp", std::to_string(sounds().size()) + " sounds\n")) {
        std::cerr << "soundgen: cannot write the stamp in " << dir << "\n";
        return 1;
    }
    return 0;
}
