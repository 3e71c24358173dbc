// Players' names in every script draw as their own glyphs: each is rendered into pixels from the font
// atlas and compared with the same number of '?' marks, the look of a name no font could draw.
#include "UiFixture.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

constexpr int kW = 600, kH = 120;

class ScriptsTest : public UiFixture {
  protected:
    engine::Text& label(const std::string& text) {
        load(json::array({canvas("Canvas", {rectObject("Name", {{"sizeDelta", {kW, kH}}},
                                                       {{{"type", "Text"},
                                                         {"text", text},
                                                         {"fontSize", 60},
                                                         {"horizontalOverflow", "Overflow"}}})})}));
        return get<engine::Text>("Canvas/Name");
    }

    // Coverage of the laid-out glyphs, sampled from the atlas at the label's pixel centres.
    std::vector<uint8_t> render(const std::string& text) {
        engine::Text& t = label(text);
        const auto& glyphs = t.glyphs();
        const engine::render::Image* atlas =
            engine::render::ImageRegistry::get(engine::ui::Font::atlasImageId());
        std::vector<uint8_t> px(size_t(kW) * kH, 0);
        if (!atlas) return px;
        for (const auto& g : glyphs)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    float lx = float(x) + 0.5f - kW / 2.0f, ly = kH / 2.0f - float(y) - 0.5f;
                    if (lx < g.x0 || lx >= g.x1 || ly < g.y0 || ly >= g.y1) continue;
                    float u = g.u0 + (g.u1 - g.u0) * (lx - g.x0) / (g.x1 - g.x0);
                    float v = g.v0 + (g.v1 - g.v0) * (g.y1 - ly) / (g.y1 - g.y0);
                    int ax = std::clamp(int(u * float(atlas->width)), 0, atlas->width - 1);
                    int ay = std::clamp(int(v * float(atlas->height)), 0, atlas->height - 1);
                    uint8_t a = atlas->pixels[size_t(ay) * size_t(atlas->width) + size_t(ax)];
                    px[size_t(y) * kW + size_t(x)] = std::max(px[size_t(y) * kW + size_t(x)], a);
                }
        return px;
    }

    static int inked(const std::vector<uint8_t>& px) {
        return int(std::count_if(px.begin(), px.end(), [](uint8_t a) { return a > 128; }));
    }
    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += (a[i] > 128) != (b[i] > 128);
        return n;
    }
    static size_t codepoints(const std::string& s) {
        size_t n = 0;
        for (size_t i = 0; i < s.size(); ++n) engine::ui::decodeUtf8(s, i);
        return n;
    }
};

TEST_F(ScriptsTest, NamesInEveryScriptDrawAsThemselves) {
    struct Case {
        const char* script;
        const char* name;
    };
    const Case cases[] = {
        {"Latin", "Zoë Łukasz"},     {"Cyrillic", "Дмитрий"}, {"Greek", "Αλέξης"},  {"Arabic", "محمد علي"},
        {"Hebrew", "נועה כהן"},      {"Devanagari", "अर्जुन"},  {"Thai", "สมชาย"},    {"Chinese", "张伟伟"},
        {"Japanese", "さくら ミク"}, {"Korean", "김민준"},    {"Emoji", "Bird 🐦🌳"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> name = render(c.name);
        std::vector<uint8_t> marks = render(std::string(codepoints(c.name), '?'));
        EXPECT_GT(inked(name), 200) << c.script << ": nothing drawn";
        // Even a name that happened to share a few marks' outline would differ in most of its ink.
        EXPECT_GT(differing(name, marks), inked(marks) / 2) << c.script << " draws as question marks";
    }
}

TEST_F(ScriptsTest, RightToLeftNamesStartAtTheRight) {
    // A Hebrew name's first letter is its rightmost glyph.
    engine::Text::Glyph first = label("ש").glyphs().at(0);
    auto glyphs = label("שלום").glyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    auto rightmost = std::max_element(glyphs.begin(), glyphs.end(),
                                      [](const auto& a, const auto& b) { return a.x0 < b.x0; });
    EXPECT_FLOAT_EQ(rightmost->u0, first.u0);
    EXPECT_FLOAT_EQ(rightmost->v0, first.v0);
}

TEST_F(ScriptsTest, ArabicLettersJoin) {
    // Joined letters take their initial, medial and final forms: none is the letter standing alone.
    engine::Text::Glyph alone = label("ب").glyphs().at(0);
    for (const auto& g : label("ببب").glyphs()) EXPECT_FALSE(g.u0 == alone.u0 && g.v0 == alone.v0);
}

TEST_F(ScriptsTest, CharactersNoFontHasShowAsQuestionMarks) {
    // A private-use code point is in none of the fonts.
    EXPECT_EQ(differing(render("a\uE000b"), render("a?b")), 0);
}

}  // namespace
