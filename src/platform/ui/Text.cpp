/*
 * Turns a string into positioned glyph quads and draws them. parse strips the bold tags, decodes
 * and shapes the characters, breakLines cuts them into lines, and ensureLayout picks the size,
 * aligns the lines and stores the quads. Drawing and the layout getters go through ensureLayout,
 * which does the work again only when an input differs from the stored key. The preferred sizes
 * are measured separately at fontSize and leave the stored layout untouched.
 */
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

// Code points with their weight; <b> and </b> switch to bold and back when rich text is on.
struct Chars {
    // cps and bold run in parallel, one entry per character, and line bounds and glyph clusters
    // are indexes into them.
    std::vector<uint32_t> cps;
    std::vector<bool> bold;
    ui::ShapedText shaped;
    size_t size() const { return cps.size(); }
};

// Tags nest by depth, so in "<b>a<b>b</b>c</b>" the c is still bold, and a stray closing tag
// leaves the depth at 0. Any other tag stays in the text as plain characters.
void parse(const std::string& s, bool rich, bool boldBase, Chars& out) {
    out.cps.clear();
    out.bold.clear();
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
        // The loop has no increment of its own and relies on decodeUtf8 to move i past the bytes
        // it reads.
        out.cps.push_back(ui::decodeUtf8(s, i));
        out.bold.push_back(boldBase || depth > 0);
    }
    ui::shape(out.cps, out.bold, out.shaped);
}

struct Line {
    size_t begin, end;  // [begin, end) into the characters, trailing spaces excluded
    float width;
};

struct Measured {
    std::vector<Line> lines;
    float width = 0, height = 0, lineHeight = 0, ascent = 0;
};

// Shaped advances are in units of the bake size; scale is the wanted size divided by that.
float advanceOf(const Chars& c, size_t i, float scale) {
    return c.shaped.advance[i] * scale;
}

// Breaks the characters into lines no wider than maxWidth (when wrapping) at spaces, or inside a word
// that is wider than a line by itself.
void breakLines(const Chars& chars, float scale, bool wrap, float maxWidth, float lineSpacing, Measured& m) {
    m.lines.clear();
    m.width = 0;
    // One font gives the line height and ascent for the whole text, so bold characters do not
    // change the line spacing.
    const ui::Font& f = ui::Font::get(false);
    m.lineHeight = f.lineHeight() * scale * lineSpacing;
    m.ascent = f.ascent * scale;
    const size_t n = chars.size(), none = size_t(-1);
    size_t start = 0;
    // Each pass makes one line, and the pass that reaches the end of the text is the last. Empty
    // text therefore still gives one empty line, and "a\n" gives two lines.
    for (;;) {
        float w = 0;
        size_t i = start, lastSpace = none, end = n, next = n;
        bool hardBreak = false;
        for (; i < n; ++i) {
            uint32_t cp = chars.cps[i];
            if (cp == '\n') {
                end = i;
                next = i + 1;
                hardBreak = true;
                break;
            }
            float adv = advanceOf(chars, i, scale);
            // The test i > start keeps at least one character on a line, so the loop moves on even
            // when maxWidth is tiny. A space never causes a break; it may hang over the edge and
            // is trimmed later. The 0.01 absorbs rounding.
            if (wrap && i > start && cp != ' ' && w + adv > maxWidth + 0.01f) {
                // With advances of 10 and maxWidth 35, "ab cd" overflows at c; the last space is
                // at 2, so the line is [0, 2) and the next one starts at 3. Without a space the
                // word itself is cut at i.
                end = lastSpace != none ? lastSpace : i;
                next = lastSpace != none ? lastSpace + 1 : i;
                break;
            }
            if (cp == ' ') lastSpace = i;
            w += adv;
        }
        bool last = i == n;
        size_t trimmed = last ? n : end;
        while (trimmed > start && chars.cps[trimmed - 1] == ' ') --trimmed;
        // Summed again because w may include trailing spaces or the part of a word that moves to
        // the next line.
        float lw = 0;
        for (size_t k = start; k < trimmed; ++k) lw += advanceOf(chars, k, scale);
        m.lines.push_back({start, trimmed, lw});
        m.width = std::max(m.width, lw);
        if (last) break;
        // Spaces after a newline are kept, so they still indent the line.
        start = next;
        // Spaces where a line wrapped do not start the next one.
        if (!hardBreak)
            while (start < n && chars.cps[start] == ' ') ++start;
    }
    m.height = float(m.lines.size()) * m.lineHeight;
}

// The runs holding code points of [begin, end), left to right on screen: each sequence of runs at a level
// or deeper is reversed, from the deepest level down to the lowest odd one.
std::vector<const ui::ShapedRun*> visualRuns(const ui::ShapedText& t, size_t begin, size_t end) {
    std::vector<const ui::ShapedRun*> runs;
    // With no odd level, lowestOdd stays above deepest, the loop below does not run and the runs
    // keep their order.
    int deepest = 0, lowestOdd = 1 << 30;
    for (const ui::ShapedRun& r : t.runs) {
        // A run that only partly overlaps the line is returned whole; the caller drops the glyphs
        // outside it.
        if (r.end <= begin || r.begin >= end) continue;
        runs.push_back(&r);
        deepest = std::max(deepest, r.level);
        if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
    }
    // For runs A B C D E at levels 0 1 2 1 0, level 2 reverses C alone and level 1 reverses B C D,
    // giving A D C B E.
    for (int level = deepest; level >= lowestOdd; --level)
        for (size_t i = 0; i < runs.size();) {
            if (runs[i]->level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j]->level >= level) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    return runs;
}

Measured measure(const Chars& chars, int size, bool wrap, float maxWidth, float lineSpacing) {
    Measured m;
    breakLines(chars, float(size) / ui::Font::kBakeSize, wrap, maxWidth, lineSpacing, m);
    return m;
}

}  // namespace

void Text::ensureLayout() {
    RectTransform* rt = rectTransform();
    // The same rectangle as rt->rect() but built from the cached size, so the parents are not
    // walked on each draw.
    Rect r = rt ? Rect(-rt->pivot().x * rt->cachedSize().x, -rt->pivot().y * rt->cachedSize().y,
                       rt->cachedSize().x, rt->cachedSize().y)
                : Rect();
    // Compared in place: building a key every frame would copy the text.
    const Key& k = key_;
    // Any input that affects the layout has to be in this test and in the key below, or a change
    // to it would leave old glyphs on screen.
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

    // Reused between calls to keep the vectors' memory; parse clears them first.
    static thread_local Chars chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = fontSize;
    if (resizeTextForBestFit) {
        // The largest size that fits; sizes are few, so a binary search over them is enough.
        int lo = std::min(resizeTextMinSize, resizeTextMaxSize),
            hi = std::max(resizeTextMinSize, resizeTextMaxSize);
        // Stays the result when no size fits, so the smallest size may still overflow.
        size = lo;
        // Relies on smaller sizes fitting whenever a larger one does. From 10 to 40 with 22 the
        // largest that fits, it tries 25, 17, 21, 23 and 22.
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

    // Depends on the order of TextAnchor: three columns per row, left to right, with rows from top
    // to bottom. The value 5 gives column 2 and row 1, the right side of the middle row.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    // y grows upwards, so this is the upper edge of the text block and lines are placed downwards
    // from it.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + m.height * 0.5f : r.yMin() + m.height;
    // Centre the glyphs of a line box around the ascent and descent, not the line gap.
    const ui::Font& f = ui::Font::get(false);
    // With a line height of 48 and a scaled ascent-to-descent span of 40, the glyphs move down by
    // 4.
    float gapShift = (m.lineHeight - (f.ascent - f.descent) * scale) * 0.5f;
    for (size_t li = 0; li < m.lines.size(); ++li) {
        const Line& line = m.lines[li];
        float lineTop = top - float(li) * m.lineHeight;
        // Lines only go lower from here, so the first one that crosses the bottom edge ends the
        // loop. lines_ and height_ still count the lines left out.
        if (verticalOverflow == VerticalWrapMode::Truncate && lineTop - m.lineHeight < r.yMin() - 0.01f)
            break;
        float baseline = lineTop - gapShift - f.ascent * scale;
        float x = col == 0 ? r.xMin() : col == 1 ? r.center().x - line.width * 0.5f : r.xMax() - line.width;
        for (const ui::ShapedRun* run : visualRuns(chars.shaped, line.begin, line.end))
            for (const ui::ShapedGlyph& g : run->glyphs) {
                // The glyph belongs to a neighbouring line that shares this run, so it must not
                // move x either.
                if (g.cluster < line.begin || g.cluster >= line.end) continue;
                // A glyph without metrics adds no quad but still takes up its advance.
                if (const ui::GlyphMetrics* m = g.metrics) {
                    float gx = x + g.xOffset * scale, gy = baseline + g.yOffset * scale;
                    glyphs_.push_back({gx + m->x0 * scale, gy + m->y0 * scale, gx + m->x1 * scale,
                                       gy + m->y1 * scale, m->u0, m->v0, m->u1, m->v1});
                }
                x += g.advance * scale;
            }
    }
}

const std::vector<Text::Glyph>& Text::glyphs() {
    ensureLayout();
    return glyphs_;
}

// The width without wrapping, at fontSize even when best fit is on; only newlines break lines.
float Text::preferredWidth() {
    static thread_local Chars chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    return measure(chars, fontSize, false, 0, lineSpacing).width;
}

float Text::preferredHeight() {
    static thread_local Chars chars;
    parse(text, supportRichText, fontStyle == FontStyle::Bold, chars);
    RectTransform* rt = rectTransform();
    // Wrapping uses the width from the last placement, so the rectangle has to be placed before
    // its height is asked for.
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
    // The tint is applied here and not stored with the glyphs, so a colour change needs no new
    // layout.
    for (const Glyph& g : glyphs_) ctx.quad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v1, g.u1, g.v0, tint, atlas);
}

}  // namespace engine
