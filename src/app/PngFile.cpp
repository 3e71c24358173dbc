/*
 * Streams an RGBA image to disk as a PNG: each row is filtered, fed to zlib, and the compressed
 * bytes are written out as soon as the output buffer has been offered to zlib. Memory therefore
 * stays at a few row buffers plus one of 64 KiB, whatever the image's height. Failures come back
 * as text, and an empty string means the file was written and closed.
 */
#include "app/PngFile.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <fstream>

namespace {

// Most significant byte first, as PNG stores its integers: 640 becomes the bytes 0, 0, 2, 128.
void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char(v >> s));
}

void chunk(std::ofstream& f, const char* type, const char* data, size_t size) {
    std::string head;
    put32(head, uint32_t(size));
    head.append(type, 4);
    // The checksum runs over the type and then the data, but not the length, so it is carried from
    // one call into the next.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(size));
    std::string tail;
    put32(tail, uint32_t(crc));
    f.write(head.data(), std::streamsize(head.size()));
    f.write(data, std::streamsize(size));
    f.write(tail.data(), std::streamsize(tail.size()));
}

// Each row gets the PNG filter whose output has the smallest sum of magnitudes, a good guess at the one
// that compresses best.
void filterRow(const uint8_t* row, const uint8_t* above, size_t n, std::array<std::string, 5>& tries,
               std::string& best) {
    auto paeth = [](int a, int b, int c) {
        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    size_t bestSum = SIZE_MAX;
    for (int t = 0; t < 5; ++t) {
        std::string& o = tries[size_t(t)];
        o.resize(n + 1);
        o[0] = char(t);
        size_t sum = 0;
        for (size_t i = 0; i < n; ++i) {
            // Neighbours are 4 bytes apart because a pixel has 4 channels, so each channel is
            // predicted from the same channel. Those outside the image count as 0.
            int a = i >= 4 ? row[i - 4] : 0, b = above ? above[i] : 0, c = i >= 4 && above ? above[i - 4] : 0;
            int pred = t == 0 ? 0 : t == 1 ? a : t == 2 ? b : t == 3 ? (a + b) / 2 : paeth(a, b, c);
            // The difference wraps modulo 256: a byte of 2 predicted as 5 is stored as 253, and
            // the sum reads that as -3 and adds 3.
            auto v = uint8_t(row[i] - pred);
            o[i + 1] = char(v);
            sum += size_t(std::abs(int(int8_t(v))));
        }
        if (sum < bestSum) {
            bestSum = sum;
            // Swapping rather than copying hands the old winner's buffer back to the tries, where
            // the next row reuses it.
            best.swap(o);
        }
    }
}

}  // namespace

std::string writePng(const std::string& path, int w, int h, const uint8_t* rgba) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return "cannot write " + path;
    f.write("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, uint32_t(w));
    put32(header, uint32_t(h));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits a channel, RGBA, no interlace
    chunk(f, "IHDR", header.data(), header.size());
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return "cannot compress " + path;
    std::string out(size_t(1) << 16, '\0'), best;
    std::array<std::string, 5> tries;
    auto drain = [&](int flush) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        int status = deflate(&z, flush);
        // zlib often keeps its input and yields nothing yet, and then no chunk is written. The
        // compressed stream may be split between IDAT chunks at any byte.
        if (size_t used = out.size() - z.avail_out; used > 0) chunk(f, "IDAT", out.data(), used);
        return status;
    };
    size_t n = size_t(w) * 4;
    int status = Z_OK;
    for (int y = 0; y < h && status == Z_OK; ++y) {
        const uint8_t* row = rgba + size_t(y) * n;
        // The row above is passed unfiltered, since a decoder predicts from pixels it has already
        // restored.
        filterRow(row, y > 0 ? row - n : nullptr, n, tries, best);
        z.next_in = reinterpret_cast<Bytef*>(best.data());
        z.avail_in = uInt(best.size());
        while (status == Z_OK && z.avail_in > 0) status = drain(Z_NO_FLUSH);
    }
    while (status == Z_OK) status = drain(Z_FINISH);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return "cannot compress " + path;
    chunk(f, "IEND", "", 0);
    // Closing flushes what is still buffered, so a full disk shows up in the check that follows.
    f.close();
    if (!f) return "cannot write " + path;
    return "";
}
