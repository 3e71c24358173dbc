#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"

namespace engine {

void Text::fields(FieldVisitor& v) {
    graphicFields(v);
    v.field("text", text);
    v.field("fontSize", fontSize);
    v.field("fontStyle", fontStyle);
    v.field("alignment", alignment);
    v.field("lineSpacing", lineSpacing);
    v.field("supportRichText", supportRichText);
    v.field("horizontalOverflow", horizontalOverflow);
    v.field("verticalOverflow", verticalOverflow);
    v.field("resizeTextForBestFit", resizeTextForBestFit);
    v.field("resizeTextMinSize", resizeTextMinSize);
    v.field("resizeTextMaxSize", resizeTextMaxSize);
}

namespace {

struct Char {
    uint32_t cp;
    bool bold;
};

// Code points with their weight; <b> and </b> switch to bold and back when rich text is on.
void parse(const std::string& s, bool rich, bool boldBase, std::vector<Char>& out) {
    out.clear();
    int depth = 0;
    for (size_t i = 0; i < s.size();) {
        if (rich && s[i] == '<') {
            if (s.compare(i, 3, "<b>") == 0) {
                ++depth;
                i += 3;
                continue;
            }
            if (s.compare(i, 4, "</b>") == 0) {
                depth = std::max(0, depth - 1);
                i += 4;
                continue;
            }
        }
        uint32_t cp = ui::decodeUtf8(s, i);
        out.push_back({cp, boldBase || depth > 0});
    }
}

struct Line {
    size_t begin, end;  // [begin, end) into the characters, trailing spaces excluded
    float width;
};

struct Measured {
    std::vector<Line> lines;
    float width = 0, height = 0, lineHeight = 0, ascent = 0;
};

const ui::GlyphMetrics* glyphOf(const Char& c) {
    const ui::Font& f = ui::Font::get(c.bold);
    const ui::GlyphMetrics* g = f.glyph(c.cp);
    return g ? g : f.glyph('?');
}

float advanceOf(const Char& c, float scale) {
    if (c.cp == '\n') return 0;
    const ui::GlyphMetrics* g = glyphOf(c);
    return g ? g->advance * scale : 0;
}

// Breaks the characters into lines no wider than maxWidth (when wrapping) at spaces, or inside a word
// that is wider than a line by itself.
void breakLines(const std::vector<Char>& chars, float scale, bool wrap, float maxWidth, float lineSpacing,
                Measured& m) {
    m.lines.clear();
    m.width = 0;
    const ui::Font& f = ui::Font::get(false);
    m.lineHeight = f.lineHeight() * scale * lineSpacing;
    m.ascent = f.ascent * scale;
    const size_t n = chars.size(), none = size_t(-1);
    size_t start = 0;
    for (;;) {
        float w = 0;
        size_t i = start, lastSpace = none, end = n, next = n;
        bool hardBreak = false;
        for (; i < n; ++i) {
            uint32_t cp = chars[i].cp;
            if (cp == '\n') {
                end = i;
                next = i + 1;
                hardBreak = true;
                break;
            }
            float adv = advanceOf(chars[i], scale);
            if (wrap && i > start && cp != ' ' && w + adv > maxWidth + 0.01f) {
                end = lastSpace != none ? lastSpace : i;
                next = lastSpace != none ? lastSpace + 1 : i;
                break;
            }
            if (cp == ' ') lastSpace = i;
            w += adv;
        }
        bool last = i == n;
        size_t trimmed = last ? n : end;
        while (trimmed > start && chars[trimmed - 1].cp == ' ') --trimmed;
        float lw = 0;
        for (size_t k = start; k < trimmed; ++k) lw += advanceOf(chars[k], scale);
        m.lines.push_back({start, trimmed, lw});
        m.width = std::max(m.width, lw);
        if (last) break;
        start = next;
        // Spaces where a line wrapped do not start the next one.
        if (!hardBreak)
            while (start < n && chars[start].cp == ' ') ++start;
    }
    m.height = float(m.lines.size()) * m.lineHeight;
}

Measured measure(const std::vector<Char>& chars, int size, bool wrap, float maxWidth, float lineSpacing) {
    Measured m;
    breakLines(chars, float(size) / ui::Font::kBakeSize, wrap, maxWidth, lineSpacing, m);
    return m;
}

}  // namespace

void Text::ensureLayout() {
    RectTransform* rt = rectTransform();
    Rect r = rt ? Rect(-rt->pivot().x * rt->cachedSize().x, -rt->pivot().y * rt->cachedSize().y,
                       rt->cachedSize().x, rt->cachedSize().y)
                : Rect();
    // Compared in place: building a key every frame would copy the text.
    const Key& k = key_;
    if (laidOut_ && k.text == text && k.fontSize == fontSize && k.style == fontStyle &&
        k.alignment == alignment && k.lineSpacing == lineSpacing && k.rich == supportRichText &&
        k.h == horizontalOverflow && k.vo == verticalOverflow && k.bestFit == resizeTextForBestFit &&
        k.minSize == resizeTextMinSize && k.maxSize == resizeTextMaxSize && k.rect == r)
        return;
    key_ = Key{text,
               fontSize,
               fontStyle,
               alignment,
               lineSpacing,
               supportRichText,
               horizontalOverflow,
               verticalOverflow,
               resizeTextForBestFit,
               resizeTextMinSize,
               resizeTextMaxSize,
               r};
    laidOut_ = true;
    ++layoutCount_;
    glyphs_.clear();

    static thread_local std::vector<Char> chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = fontSize;
    if (resizeTextForBestFit) {
        // The largest size that fits; sizes are few, so a binary search over them is enough.
        int lo = std::min(resizeTextMinSize, resizeTextMaxSize),
            hi = std::max(resizeTextMinSize, resizeTextMaxSize);
        size = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            Measured m = measure(chars, mid, wrap, r.width, lineSpacing);
            if (m.height <= r.height + 0.01f && m.width <= r.width + 0.01f) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    appliedSize_ = size;
    float scale = float(size) / ui::Font::kBakeSize;
    Measured m = measure(chars, size, wrap, r.width, lineSpacing);
    width_ = m.width;
    height_ = m.height;
    lines_ = int(m.lines.size());

    int col = int(alignment) % 3, row = int(alignment) / 3;
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + m.height * 0.5f : r.yMin() + m.height;
    // Centre the glyphs of a line box around the ascent and descent, not the line gap.
    const ui::Font& f = ui::Font::get(false);
    float gapShift = (m.lineHeight - (f.ascent - f.descent) * scale) * 0.5f;
    for (size_t li = 0; li < m.lines.size(); ++li) {
        const Line& line = m.lines[li];
        float lineTop = top - float(li) * m.lineHeight;
        if (verticalOverflow == VerticalWrapMode::Truncate && lineTop - m.lineHeight < r.yMin() - 0.01f)
            break;
        float baseline = lineTop - gapShift - f.ascent * scale;
        float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
        for (size_t k = line.begin; k < line.end; ++k) {
            const ui::GlyphMetrics* g = glyphOf(chars[k]);
            if (!g) continue;
            if (chars[k].cp != ' ' && g->x1 > g->x0)
                glyphs_.push_back({x + g->x0 * scale, baseline + g->y0 * scale, x + g->x1 * scale,
                                   baseline + g->y1 * scale, g->u0, g->v0, g->u1, g->v1});
            x += g->advance * scale;
        }
    }
}

const std::vector<Text::Glyph>& Text::glyphs() {
    ensureLayout();
    return glyphs_;
}

float Text::preferredWidth() {
    static thread_local std::vector<Char> chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    return measure(chars, fontSize, false, 0, lineSpacing).width;
}

float Text::preferredHeight() {
    static thread_local std::vector<Char> chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    RectTransform* rt = rectTransform();
    float w = rt ? rt->cachedSize().x : 0;
    return measure(chars, fontSize, horizontalOverflow == HorizontalWrapMode::Wrap, w, lineSpacing).height;
}

int Text::appliedFontSize() {
    ensureLayout();
    return appliedSize_;
}

int Text::lineCount() {
    ensureLayout();
    return lines_;
}

void Text::draw(ui::DrawContext& ctx, Color tint) {
    ensureLayout();
    int atlas = ui::Font::atlasImageId();
    for (const Glyph& g : glyphs_) ctx.quad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v1, g.u1, g.v0, tint, atlas);
}

}  // namespace engine
