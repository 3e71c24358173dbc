#include "platform/ui/Font.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace engine::ui {

namespace {
constexpr int kAtlasW = 2048, kAtlasH = 1024;
constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

size_t glyphCount() {
    size_t n = 0;
    for (auto& r : Font::kRanges) n += r.count;
    return n;
}

struct Fonts {
    Font regular, bold;
    std::vector<GlyphMetrics> tables[2];
    int atlas = 0;
};

std::vector<unsigned char> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void bake(Fonts& f) {
    std::vector<unsigned char> alpha(size_t(kAtlasW) * kAtlasH, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), kAtlasW, kAtlasH, 0, 1, nullptr)) {
        Log::error("font atlas: cannot start packing");
        return;
    }
    const char* paths[2] = {kRegularPath, kBoldPath};
    Font* fonts[2] = {&f.regular, &f.bold};
    const size_t n = glyphCount();
    for (int i = 0; i < 2; ++i) {
        std::vector<unsigned char> data = readFile(paths[i]);
        stbtt_fontinfo info;
        if (data.empty() ||
            !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
            Log::error(std::string("cannot read the font ") + paths[i] +
                       " (Debian package fonts-dejavu-core)");
            continue;
        }
        std::vector<stbtt_packedchar> chars(n);
        std::vector<stbtt_pack_range> ranges;
        size_t at = 0;
        for (auto& r : Font::kRanges) {
            stbtt_pack_range pr{};
            pr.font_size = Font::kBakeSize;
            pr.first_unicode_codepoint_in_range = int(r.first);
            pr.num_chars = int(r.count);
            pr.chardata_for_range = chars.data() + at;
            ranges.push_back(pr);
            at += r.count;
        }
        if (!stbtt_PackFontRanges(&pack, data.data(), 0, ranges.data(), int(ranges.size())))
            Log::warning(std::string("font atlas: some glyphs of ") + paths[i] + " did not fit");
        float scale = stbtt_ScaleForPixelHeight(&info, Font::kBakeSize);
        int asc = 0, desc = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
        Font& font = *fonts[i];
        font.ascent = float(asc) * scale;
        font.descent = float(desc) * scale;
        font.lineGap = float(gap) * scale;
        auto& table = f.tables[i];
        table.resize(n);
        for (size_t g = 0; g < n; ++g) {
            const stbtt_packedchar& c = chars[g];
            table[g] = GlyphMetrics{c.xoff,
                                    -c.yoff2,
                                    c.xoff2,
                                    -c.yoff,
                                    float(c.x0) / kAtlasW,
                                    float(c.y0) / kAtlasH,
                                    float(c.x1) / kAtlasW,
                                    float(c.y1) / kAtlasH,
                                    c.xadvance};
        }
        font.table = table.data();
        font.loaded = true;
    }
    stbtt_PackEnd(&pack);
    render::Image img;
    img.width = kAtlasW;
    img.height = kAtlasH;
    img.rgba.resize(alpha.size() * 4);
    for (size_t p = 0; p < alpha.size(); ++p) {
        img.rgba[p * 4 + 0] = img.rgba[p * 4 + 1] = img.rgba[p * 4 + 2] = 255;
        img.rgba[p * 4 + 3] = alpha[p];
    }
    f.atlas = render::ImageRegistry::add(std::move(img));
}

Fonts& fonts() {
    static Fonts f;
    static std::once_flag once;
    std::call_once(once, [] { bake(f); });
    return f;
}
}  // namespace

const Font& Font::get(bool bold) {
    return bold ? fonts().bold : fonts().regular;
}
int Font::atlasImageId() {
    return fonts().atlas;
}

const GlyphMetrics* Font::glyph(uint32_t cp) const {
    if (!table) return nullptr;
    size_t at = 0;
    for (auto& r : kRanges) {
        if (cp >= r.first && cp < r.first + r.count) return &table[at + (cp - r.first)];
        at += r.count;
    }
    return nullptr;
}

uint32_t decodeUtf8(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace engine::ui
