// Screenshot PNGs read back pixel for pixel with an independent decoder.
#include "app/PngFile.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The image is described as a function of position and channel; std::function also accepts the
// noise generator, which carries state.
struct Case {
    const char* name;
    int w, h;
    std::function<uint8_t(int x, int y, int channel)> pixel;
};

TEST(PngFile, DecodesToThePixelsWritten) {
    uint32_t seed = 7;
    // A linear congruential generator that wraps at 32 bits. The top byte is taken because the low
    // bits of such a generator repeat after short periods. Each call changes the seed, so the
    // picture depends on the order of the calls.
    auto noise = [&seed](int, int, int) {
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    const Case cases[] = {
        {"one pixel", 1, 1, [](int, int, int c) { return uint8_t(40 * c + 10); }},
        // Smooth ramps: the rows pick their filters from all five kinds.
        {"gradients", 90, 160,
         [](int x, int y, int c) { return uint8_t(c == 3 ? 255 - y : x * (c + 1) + y); }},
        // Incompressible: the data spans many chunks.
        {"noise", 300, 300, noise},
        {"transparent", 17, 5, [](int x, int, int c) { return uint8_t(c == 3 ? 0 : x * 15); }},
    };
    fs::path file = fs::temp_directory_path() / ("png_" + std::to_string(::getpid()) + ".png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows follow each other without padding, four bytes to a pixel. This buffer is both the
        // input and the expected result, so the stateful noise is generated just once.
        std::vector<uint8_t> rgba(size_t(c.w) * size_t(c.h) * 4);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    rgba[(size_t(y) * size_t(c.w) + size_t(x)) * 4 + size_t(ch)] = c.pixel(x, y, ch);
        ASSERT_EQ(writePng(file.string(), c.w, c.h, rgba.data()), "");
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        ASSERT_TRUE(px) << stbi_failure_reason();
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // stbi_load converts to the four channels asked for but reports the file's own count in n,
        // so this proves that alpha was stored.
        EXPECT_EQ(n, 4);
        // Compares the colours of fully transparent pixels too; the writer may not drop or
        // premultiply them.
        EXPECT_EQ(std::memcmp(px, rgba.data(), rgba.size()), 0);
        stbi_image_free(px);
    }
    fs::remove(file);
}

// Folders cannot be created under /proc, even by root, so the failure does not depend on who runs
// the test.
TEST(PngFile, AFolderThatCannotBeWrittenIsReported) {
    uint8_t px[4] = {1, 2, 3, 4};
    EXPECT_EQ(writePng("/proc/no-such-dir/x.png", 1, 1, px), "cannot write /proc/no-such-dir/x.png");
}

}  // namespace
