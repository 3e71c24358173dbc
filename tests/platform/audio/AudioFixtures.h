/*
 * Builds WAV files byte by byte and provides temporary folders to keep them in. The chunk
 * functions each return one complete chunk, riff() puts the file header around any sequence of
 * them, and wav() joins the two usual ones; tests that need a damaged file edit or reorder the
 * chunks before calling riff().
 */
#pragma once
// WAV bytes and scratch folders for the audio tests.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

// Appends the low byte first, as WAV requires: 0x1234 becomes 34 12.
inline void put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
inline void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// The tests fill this by position, so the field order matters. The defaults describe 0.1 s of
// sound in 1600 bytes.
struct WavFormat {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t frames = 800;
};

inline std::string fmtChunk(const WavFormat& s) {
    std::string c = "fmt ";
    put32(c, 16);
    put16(c, s.format);
    put16(c, s.channels);
    put32(c, s.rate);
    put32(c, s.rate * s.channels * s.bits / 8);
    put16(c, uint16_t(s.channels * s.bits / 8));
    put16(c, s.bits);
    return c;
}

// A quiet tone of the given shape.
inline std::string dataChunk(const WavFormat& s) {
    std::string c = "data";
    uint32_t bytes = s.frames * s.channels * s.bits / 8;
    put32(c, bytes);
    for (uint32_t i = 0; i < s.frames * s.channels; ++i) {
        double v = 0.25 * std::sin(double(i) * 0.1);
        // Widths other than 8 and 16 bits get zero bytes: silence of the right size.
        if (s.bits == 8)
            c += char(uint8_t(128 + int(v * 127)));
        else if (s.bits == 16)
            put16(c, uint16_t(int16_t(v * 32767)));
        else
            c += std::string(s.bits / 8, '\0');
    }
    return c;
}

inline std::string riff(const std::string& chunks) {
    std::string out = "RIFF";
    // The size leaves out the tag and itself but counts the WAVE tag.
    put32(out, uint32_t(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

inline std::string wav(const WavFormat& s) {
    return riff(fmtChunk(s) + dataChunk(s));
}

// A WAV of `seconds` at 8 kHz mono.
inline std::string wavOfLength(double seconds) {
    WavFormat s;
    // Rounding keeps an inexact product from losing a frame.
    s.frames = uint32_t(std::lround(seconds * s.rate));
    return wav(s);
}

class ScratchDir {
  public:
    ScratchDir() {
        // The counter separates folders that are alive together in one process.
        static int n = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("branchbirds-audio-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // With an error code, a failed removal does not throw from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories((path_ / name).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return file(name);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace audiotest
