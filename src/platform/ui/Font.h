#pragma once
// The UI's text faces. DejaVu Sans (regular or bold) comes first; fonts for other scripts follow it in a
// chain tried code point by code point, so that a name in any script draws as itself. Text is shaped by
// HarfBuzz with bidi levels from FriBidi. Glyphs are rasterised on first use into one atlas image in the
// ImageRegistry, white with coverage in alpha. Metrics are in pixels at the baked size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ui {

struct GlyphMetrics {
    float x0, y0, x1, y1;  // box relative to the pen on the baseline, y up
    float u0, v0, u1, v1;  // v0 at the top of the glyph
};

struct ShapedGlyph {
    size_t cluster;                   // the first code point it was made from
    float advance, xOffset, yOffset;  // pixels at the baked size
    const GlyphMetrics* metrics;      // null for a glyph without ink (a space)
};

// Code points [begin, end) in one font, weight and direction.
struct ShapedRun {
    size_t begin, end;
    int level;                        // bidi embedding level; odd runs read right to left
    std::vector<ShapedGlyph> glyphs;  // in visual order
};

struct ShapedText {
    std::vector<float> advance;   // per code point: the advance of the glyphs of the cluster it starts
    std::vector<ShapedRun> runs;  // in logical order
};

class Font {
  public:
    static constexpr float kBakeSize = 64;
    // Line metrics of the first face of the chain; every face is scaled to its em.
    static const Font& get(bool bold);
    static int atlasImageId();

    float ascent = 0, descent = 0, lineGap = 0;  // descent is negative
    bool loaded = false;
    float lineHeight() const { return ascent - descent + lineGap; }
};

// Shapes text given as code points, each with its weight. '\n' ends a paragraph and has no glyph; a code
// point no face has is drawn as '?'.
void shape(const std::vector<uint32_t>& codepoints, const std::vector<bool>& bold, ShapedText& out);

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes give U+FFFD.
uint32_t decodeUtf8(const std::string& text, size_t& i);
void appendUtf8(std::string& out, uint32_t codepoint);

}  // namespace engine::ui
