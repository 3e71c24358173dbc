/*
 * Turns code points into positioned glyphs and keeps the coverage atlas those glyphs are drawn
 * from. One Library, built on first use, owns the font faces, the glyph cache and the atlas.
 * shape() locks it, cuts the text at '\n' and hands each paragraph to shapeParagraph(), which
 * picks a face, script and bidi level per code point, shapes stretches that agree in all of them,
 * and asks for each glyph's atlas box. New glyphs only mark the atlas dirty; the upload happens
 * once, at the end of shape(), before the lock is released.
 */
#include "platform/ui/Font.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/DrawList.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine::ui {

namespace {

constexpr int kAtlasW = 2048, kAtlasH = 2048;

struct FaceFile {
    const char* path;
    const char* package;
};

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/";

// Tried in order for each code point. DejaVu covers Latin, Greek and Cyrillic; the Noto faces the scripts
// players' names come in most; Symbola draws emoji in one colour, which is all the atlas holds.
std::vector<FaceFile> chain(bool bold) {
    // The paths live in static storage because the returned entries hold c_str() pointers into
    // them. Each weight's list is filled once and must not be changed afterwards, or those
    // pointers would dangle.
    std::string w = bold ? "Bold" : "Regular";
    auto noto = [&](const char* family) { return std::string(kNoto) + family + "-" + w + ".ttf"; };
    static std::vector<std::string> paths[2];
    auto& p = paths[bold];
    if (p.empty())
        p = {std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans") + (bold ? "-Bold" : "") + ".ttf",
             noto("NotoSansArabic"),
             noto("NotoSansHebrew"),
             noto("NotoSansDevanagari"),
             noto("NotoSansThai"),
             noto("NotoSansBengali"),
             std::string(kNotoCjk) + "NotoSansCJK-" + w + ".ttc",
             "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
    return {{p[0].c_str(), "fonts-dejavu-core"}, {p[1].c_str(), "fonts-noto-core"},
            {p[2].c_str(), "fonts-noto-core"},   {p[3].c_str(), "fonts-noto-core"},
            {p[4].c_str(), "fonts-noto-core"},   {p[5].c_str(), "fonts-noto-core"},
            {p[6].c_str(), "fonts-noto-cjk"},    {p[7].c_str(), "fonts-symbola"}};
}

// Code points every label may need, rasterised up front so that ordinary text never touches the atlas.
struct Range {
    uint32_t first, count;
};
// The count includes the first code point: {32, 95} covers 32 to 126 and {160, 224} covers 160 to
// 383.
constexpr Range kPrewarm[] = {{32, 95},    {160, 224},  {0x2013, 2}, {0x2018, 3},
                              {0x201C, 3}, {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}};

// A font file and the two parsers reading it. Both stb_truetype and HarfBuzz point into `data`
// without copying it, so the bytes must stay unchanged and outlive `info` and `hb`. `tried` with
// `ok` false records a failed load, which is not repeated.
struct Face {
    std::string path, package;
    bool tried = false, ok = false;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;  // font units to baked pixels
    hb_font_t* hb = nullptr;
};

// Glyphs are packed left to right in shelves: (x, y) is the next free corner and `shelf` the
// height of the tallest glyph in the current row. Starting at 1 and adding 1 after each glyph
// leaves an empty pixel between neighbours, so filtered sampling does not pick up the next glyph's
// edge.
struct Atlas {
    std::vector<unsigned char> alpha = std::vector<unsigned char>(size_t(kAtlasW) * kAtlasH, 0);
    int x = 1, y = 1, shelf = 0;
    bool dirty = false, fullReported = false;
    int id = 0;
};

// An unreadable file gives an empty vector, which open() treats as a failed face.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Library {
  public:
    // Only the first face of each weight is opened here; the fallbacks wait until a character
    // needs them. If that face fails, its Font keeps `loaded` false and zero metrics, and nothing
    // is prewarmed for that weight.
    Library() {
        for (int b = 0; b < 2; ++b)
            for (const FaceFile& f : chain(b == 1)) {
                faces_[b].push_back(std::make_unique<Face>());
                faces_[b].back()->path = f.path;
                faces_[b].back()->package = f.package;
            }
        for (int b = 0; b < 2; ++b) {
            Face* primary = open(b == 1, 0);
            if (!primary) continue;
            int asc = 0, desc = 0, gap = 0;
            stbtt_GetFontVMetrics(&primary->info, &asc, &desc, &gap);
            fonts_[b].ascent = float(asc) * primary->scale;
            fonts_[b].descent = float(desc) * primary->scale;
            fonts_[b].lineGap = float(gap) * primary->scale;
            fonts_[b].loaded = true;
            // Index 0 means that the face lacks the character, so it is skipped instead of baking
            // the missing-glyph box.
            for (const Range& r : kPrewarm)
                for (uint32_t cp = r.first; cp < r.first + r.count; ++cp)
                    if (int g = stbtt_FindGlyphIndex(&primary->info, int(cp))) glyph(b == 1, 0, g);
        }
        // Registered after the prewarm, so the first upload already holds the common glyphs and
        // the atlas can be marked as up to date.
        atlas_.id = render::ImageRegistry::add(image());
        atlas_.dirty = false;
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // open() gave up its own references to the blob and face, so destroying the font releases the
    // whole HarfBuzz chain. This runs before the members are destroyed, while the file bytes are
    // still there.
    ~Library() {
        for (auto& list : faces_)
            for (auto& f : list)
                if (f->hb) hb_font_destroy(f->hb);
    }

    const Font& font(bool bold) const { return fonts_[bold]; }
    int atlasId() const { return atlas_.id; }
    std::mutex mutex;

    // The first face of the chain that has the code point, or -1.
    int faceFor(bool bold, uint32_t cp) {
        // Opening as it searches means a fallback file is read only once a character is missing
        // from every face before it. A character that no face has opens the whole chain.
        for (int i = 0; i < int(faces_[bold].size()); ++i)
            if (Face* f = open(bold, i); f && stbtt_FindGlyphIndex(&f->info, int(cp))) return i;
        return -1;
    }
    bool has(bool bold, int face, uint32_t cp) {
        Face* f = open(bold, face);
        return f && stbtt_FindGlyphIndex(&f->info, int(cp));
    }
    // Loads a face on its first request and answers later ones from the stored result. The pointer
    // stays valid for the library's lifetime, because each Face has its own allocation.
    Face* open(bool bold, int index) {
        Face& f = *faces_[bold][size_t(index)];
        if (f.tried) return f.ok ? &f : nullptr;
        // Set before loading, so that every failure path below is remembered and logged once.
        f.tried = true;
        f.data = readFile(f.path);
        // Collections (.ttc) hold several fonts; index 0 is taken here and again in
        // hb_face_create(), since glyph ids from HarfBuzz are rasterised by stb_truetype and both
        // must read the same font.
        int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
            if (index == 0)
                Log::error("cannot read the font " + f.path + " (Debian package " + f.package + ")");
            else
                Log::warning("cannot read the fallback font " + f.path + " (Debian package " + f.package +
                             "): some names will show as '?'");
            f.data.clear();
            return nullptr;
        }
        hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f.data.data()),
                                         unsigned(f.data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        // The face holds its own reference to the blob, as the font does to the face below, so the
        // local references can be dropped at once.
        hb_blob_destroy(blob);
        unsigned upem = hb_face_get_upem(face);
        // The first face is scaled so that ascent minus descent is kBakeSize pixels, and the
        // resulting em size is kept for the fallbacks. With 2560 units of height and 2048 units
        // per em, the scale is 64 / 2560 = 0.025 and the em 51.2 pixels; a fallback with 1000
        // units per em then gets 0.0512, so both scripts look equally large.
        if (index == 0) {
            f.scale = stbtt_ScaleForPixelHeight(&f.info, Font::kBakeSize);
            emPixels_[bold] = f.scale * float(upem);
        } else {
            // Recurses at most once, as index 0 takes the other branch. Without a first face the
            // em is assumed to be 64 * 0.85 = 54.4 pixels.
            Face* primary = open(bold, 0);
            float em = primary ? emPixels_[bold] : Font::kBakeSize * 0.85f;
            f.scale = stbtt_ScaleForMappingEmToPixels(&f.info, em);
        }
        f.hb = hb_font_create(face);
        hb_face_destroy(face);
        // HarfBuzz positions in 1/64 of a baked pixel.
        int hbScale = int(std::lround(f.scale * float(upem) * 64));
        // HarfBuzz takes the size of one em as its scale: an em of 51.2 pixels becomes 3277, and
        // the positions it returns are divided by 64 again in shapeParagraph().
        hb_font_set_scale(f.hb, hbScale, hbScale);
        f.ok = true;
        return &f;
    }

    // The atlas box of a glyph, rasterised on first use; null for a glyph without ink or when the atlas
    // is full.
    const GlyphMetrics* glyph(bool bold, int face, int gid) {
        // Weight in bit 63, face index from bit 32, glyph id in the low 32 bits: glyph ids mean
        // something only within one face.
        uint64_t key = (uint64_t(bold) << 63) | (uint64_t(face) << 32) | uint32_t(gid);
        if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second ? &*it->second : nullptr;
        Face* f = open(bold, face);
        // The empty entry goes in first, so a glyph without ink is remembered as null and not
        // measured again. Elements of an unordered_map keep their address when it rehashes, which
        // is why callers may hold on to the returned pointers.
        std::optional<GlyphMetrics>& slot = glyphs_[key];
        if (!f) return nullptr;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&f->info, gid, f->scale, f->scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0) return nullptr;
        Atlas& a = atlas_;
        // Starts a new shelf when the glyph and its gap do not fit. At x = 2030 a glyph 30 wide
        // would need 2061 columns; with y = 1 and a shelf of 50 it goes to x = 1, y = 52.
        if (a.x + w + 1 > kAtlasW) {
            a.x = 1;
            a.y += a.shelf + 1;
            a.shelf = 0;
        }
        if (a.y + h + 1 > kAtlasH) {
            if (!a.fullReported) Log::warning("font atlas is full: further new glyphs are not drawn");
            a.fullReported = true;
            glyphs_.erase(key);  // tried again should the atlas ever be rebuilt
            return nullptr;
        }
        // The atlas width is passed as the stride, so each row of the glyph lands in its own atlas
        // row.
        stbtt_MakeGlyphBitmap(&f->info, a.alpha.data() + size_t(a.y) * kAtlasW + size_t(a.x), w, h, kAtlasW,
                              f->scale, f->scale, gid);
        // stb_truetype measures y downwards from the baseline while GlyphMetrics has y up, so the
        // vertical bounds swap and change sign: a box from -45 to 2 becomes y0 = -2, y1 = 45. The
        // texture rows are not flipped, which leaves v0 at the glyph's top.
        slot = GlyphMetrics{float(x0),
                            float(-y1),
                            float(x1),
                            float(-y0),
                            float(a.x) / kAtlasW,
                            float(a.y) / kAtlasH,
                            float(a.x + w) / kAtlasW,
                            float(a.y + h) / kAtlasH};
        a.x += w + 1;
        a.shelf = std::max(a.shelf, h);
        a.dirty = true;
        return &*slot;
    }

    // Sends a full copy of the atlas, so it is called once per shape() and not per glyph.
    void flush() {
        if (!atlas_.dirty) return;
        atlas_.dirty = false;
        render::ImageRegistry::update(atlas_.id, image());
    }

  private:
    render::Image image() const {
        render::Image img;
        img.width = kAtlasW;
        img.height = kAtlasH;
        img.format = render::Image::Format::Coverage;
        img.pixels = atlas_.alpha;
        return img;
    }

    std::vector<std::unique_ptr<Face>> faces_[2];
    Font fonts_[2];
    // Pixels per em of each weight, set when its first face opens and read when scaling the
    // fallbacks.
    float emPixels_[2] = {0, 0};
    Atlas atlas_;
    // An empty value stands for a glyph that has nothing to draw.
    std::unordered_map<uint64_t, std::optional<GlyphMetrics>> glyphs_;
};

// Built by whichever call comes first; C++ makes the initialisation of a local static safe across
// threads, so the mutex is needed only afterwards.
Library& library() {
    static Library lib;
    return lib;
}

// Marks, joiners and variation selectors stay in the face of the character they belong to.
bool attaches(uint32_t cp) {
    if (cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    hb_unicode_general_category_t c = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    return c == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           c == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK;
}

// What was chosen for one code point. Neighbours that agree in all three, and in weight, are
// shaped together.
struct Item {
    int face;
    hb_script_t script;
    int level;
};

// Shapes code points [begin, end), which must not contain a '\n'. The caller holds the library's
// mutex and has sized out.advance for the whole text. Local arrays count from the paragraph's
// start, while runs and clusters stored in `out` count from the start of the text, hence the
// `begin +` throughout. An empty paragraph adds no run.
void shapeParagraph(Library& lib, const std::vector<uint32_t>& cps, const std::vector<bool>& bold,
                    size_t begin, size_t end, ShapedText& out) {
    const size_t n = end - begin;
    if (n == 0) return;
    // A copy, because characters without a face are replaced by '?' for shaping while the caller's
    // text stays as it was.
    std::vector<uint32_t> text(cps.begin() + long(begin), cps.begin() + long(end));

    // Fonts, glyph by glyph; '?' where no face has the character.
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        bool b = bold[begin + i];
        // A face index refers to the list of one weight, so the previous face is considered only
        // if the weight is the same.
        int prev = i > 0 && bold[begin + i - 1] == b ? items[i - 1].face : -1;
        // A mark leaves its base's face only if that face lacks it. Attaching code points from
        // 0xFE00 up, variation selectors among them, stay regardless: they often have no glyph of
        // their own, and another face would split them from the character they modify.
        if (prev >= 0 && attaches(text[i]) && (lib.has(b, prev, text[i]) || text[i] >= 0xFE00))
            items[i].face = prev;
        else
            items[i].face = lib.faceFor(b, text[i]);
        // Done before scripts and levels are found, so both are worked out for the '?' that will
        // be drawn.
        if (items[i].face < 0) {
            text[i] = '?';
            items[i].face = 0;
        }
    }

    // Scripts: characters common to all scripts (spaces, digits, punctuation) join their neighbour's.
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n; ++i) {
        hb_script_t s = hb_unicode_script(uf, text[i]);
        if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) s = last;
        items[i].script = last = s;
    }
    // Characters ahead of the first real script are still unset. Going backwards lets each copy an
    // already settled neighbour: in "12 " followed by Hebrew, the digits and space become Hebrew.
    // A text of punctuation alone falls back to Latin.
    for (size_t i = n; i-- > 0;)
        if (items[i].script == HB_SCRIPT_INVALID)
            items[i].script = i + 1 < n ? items[i + 1].script : HB_SCRIPT_LATIN;

    // Bidi levels; the paragraph's direction follows its first strong character.
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    fribidi_get_bidi_types(text.data(), FriBidiStrIndex(n), types.data());
    fribidi_get_bracket_types(text.data(), FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType dir = FRIBIDI_PAR_ON;
    // If FriBidi fails, the paragraph is laid out left to right.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &dir,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    for (size_t i = 0; i < n; ++i) items[i].level = levels[i];

    hb_buffer_t* buf = hb_buffer_create();
    // Each pass takes the longest stretch that shares face, script, level and weight, since
    // HarfBuzz shapes one font, script and direction at a time.
    for (size_t start = 0; start < n;) {
        size_t stop = start + 1;
        auto same = [&](size_t k) {
            return items[k].face == items[start].face && items[k].script == items[start].script &&
                   items[k].level == items[start].level && bold[begin + k] == bold[begin + start];
        };
        while (stop < n && same(stop)) ++stop;
        bool b = bold[begin + start];
        Face* face = lib.open(b, items[start].face);
        ShapedRun run{begin + start, begin + stop, items[start].level, {}};
        // Null only when '?' was assigned to a first face that could not be opened. The run is
        // still added, without glyphs and with zero advances, so the runs cover the whole
        // paragraph.
        if (face) {
            hb_buffer_clear_contents(buf);
            // The whole paragraph is context, so letters join across runs.
            hb_buffer_add_codepoints(buf, text.data(), int(n), unsigned(start), int(stop - start));
            hb_buffer_set_direction(buf, items[start].level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, items[start].script);
            hb_buffer_set_language(buf, hb_language_get_default());
            // At this level marks keep a cluster of their own instead of being merged into their
            // base from the start, so advances are recorded as finely as possible.
            hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
            hb_shape(face->hb, buf, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
            for (unsigned g = 0; g < count; ++g) {
                // HarfBuzz numbers clusters by position in `text`; adding `begin` makes them
                // positions in the full text. With begin = 10, cluster 4 becomes 14. The clamp
                // keeps the index within this run.
                size_t cluster = begin + std::clamp<size_t>(info[g].cluster, start, stop - 1);
                float advance = float(pos[g].x_advance) / 64;
                run.glyphs.push_back({cluster, advance, float(pos[g].x_offset) / 64,
                                      float(pos[g].y_offset) / 64,
                                      lib.glyph(b, items[start].face, int(info[g].codepoint))});
                // Glyphs of one cluster add up on its first code point: when "fi" forms a
                // ligature, 'f' gets the whole advance and 'i' keeps 0.
                out.advance[cluster] += advance;
            }
        }
        out.runs.push_back(std::move(run));
        start = stop;
    }
    hb_buffer_destroy(buf);
}

}  // namespace

// Needs no lock, as the metrics are written only while the library is constructed; the same holds
// for the atlas id.
const Font& Font::get(bool bold) {
    return library().font(bold);
}
int Font::atlasImageId() {
    return library().atlasId();
}

// `bold` needs an entry for each code point. Earlier contents of `out` are discarded, and the
// glyph metrics it receives point into the library's cache, where they remain valid after the lock
// is released.
void shape(const std::vector<uint32_t>& cps, const std::vector<bool>& bold, ShapedText& out) {
    out.advance.assign(cps.size(), 0);
    out.runs.clear();
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    size_t start = 0;
    // Runs one step past the end so that the last paragraph is shaped too. For "a\nb" it shapes
    // [0, 1) at i = 1 and [2, 3) at i = 3; the '\n' keeps an advance of 0.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i < cps.size() && cps[i] != '\n') continue;
        shapeParagraph(lib, cps, bold, start, i, out);
        start = i + 1;
    }
    lib.flush();
}

// Needs i < s.size(). The lead byte is always consumed, so a decoding loop moves forward even on
// malformed input.
uint32_t decodeUtf8(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = (c >= 0xF0 && c < 0xF8) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for one, two or three following
    // bytes. E2 82 AC gives 2, then 130, then 8364, which is U+20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it can begin the next character.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// The reverse of decodeUtf8(): the value's size picks one to four bytes, and U+20AC becomes E2 82
// AC. Code points are expected to be at most 0x10FFFF.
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
