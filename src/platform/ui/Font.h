#pragma once
// The two UI fonts (DejaVu Sans and DejaVu Sans Bold) rasterised once into one atlas image in the
// ImageRegistry, white with coverage in alpha. Metrics are in pixels at the baked size.
#include <cstdint>
#include <string>

namespace engine::ui {

struct GlyphMetrics {
    float x0, y0, x1, y1;  // box relative to the pen on the baseline, y up
    float u0, v0, u1, v1;  // v0 at the top of the glyph
    float advance;
};

class Font {
  public:
    static constexpr float kBakeSize = 64;
    // Loads both fonts on first use; a font that cannot be read logs one error and draws nothing.
    static const Font& get(bool bold);
    static int atlasImageId();

    // Null for a code point outside the baked ranges.
    const GlyphMetrics* glyph(uint32_t codepoint) const;
    float ascent = 0, descent = 0, lineGap = 0;  // descent is negative
    bool loaded = false;
    float lineHeight() const { return ascent - descent + lineGap; }

    struct Range {
        uint32_t first;
        uint32_t count;
    };
    static constexpr Range kRanges[] = {{32, 95},    {160, 224},  {0x2013, 2}, {0x2018, 3},
                                        {0x201C, 3}, {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}};

    GlyphMetrics* table = nullptr;  // one per code point of kRanges, in order
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes give U+FFFD.
uint32_t decodeUtf8(const std::string& text, size_t& i);
void appendUtf8(std::string& out, uint32_t codepoint);

}  // namespace engine::ui
