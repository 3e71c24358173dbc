#pragma once
// A text label in DejaVu Sans with fallback fonts for other scripts (Bold with fontStyle Bold or inside
// <b>...</b>). Its geometry is laid out again only when the text, the size or a layout setting changes.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
    ENGINE_COMPONENT(Text)
  public:
    std::string text;
    int fontSize = 36;
    FontStyle fontStyle = FontStyle::Bold;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    bool supportRichText = true;  // <b>...</b>
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    // Best fit: the largest size from resizeTextMaxSize down to resizeTextMinSize at which the text fits.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    void fields(FieldVisitor& v) override;

    void draw(ui::DrawContext& ctx, Color tint) override;

    // Size of the laid-out text at the current settings, for layout and tests.
    float preferredWidth();
    float preferredHeight();
    // The font size the text was last laid out at (differs from fontSize under best fit).
    int appliedFontSize();
    int lineCount();

    struct Glyph {
        float x0, y0, x1, y1;  // local space of the rectangle
        float u0, v0, u1, v1;
    };
    const std::vector<Glyph>& glyphs();               // laid out for the current rectangle
    int layoutCount() const { return layoutCount_; }  // how often the geometry was rebuilt

  private:
    void ensureLayout();
    struct Key {
        std::string text;
        int fontSize;
        FontStyle style;
        TextAnchor alignment;
        float lineSpacing;
        bool rich;
        HorizontalWrapMode h;
        VerticalWrapMode vo;
        bool bestFit;
        int minSize, maxSize;
        Rect rect;
    };
    Key key_{};
    bool laidOut_ = false;
    std::vector<Glyph> glyphs_;
    int appliedSize_ = 0;
    int lines_ = 0;
    float width_ = 0, height_ = 0;
    int layoutCount_ = 0;
};

}  // namespace engine

ENGINE_ENUM_NAMES(
    engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"},
    {engine::TextAnchor::UpperCenter, "UpperCenter"}, {engine::TextAnchor::UpperRight, "UpperRight"},
    {engine::TextAnchor::MiddleLeft, "MiddleLeft"}, {engine::TextAnchor::MiddleCenter, "MiddleCenter"},
    {engine::TextAnchor::MiddleRight, "MiddleRight"}, {engine::TextAnchor::LowerLeft, "LowerLeft"},
    {engine::TextAnchor::LowerCenter, "LowerCenter"}, {engine::TextAnchor::LowerRight, "LowerRight"})
ENGINE_ENUM_NAMES(engine::FontStyle, {engine::FontStyle::Normal, "Normal"}, {engine::FontStyle::Bold, "Bold"})
ENGINE_ENUM_NAMES(engine::HorizontalWrapMode, {engine::HorizontalWrapMode::Wrap, "Wrap"},
                  {engine::HorizontalWrapMode::Overflow, "Overflow"})
ENGINE_ENUM_NAMES(engine::VerticalWrapMode, {engine::VerticalWrapMode::Truncate, "Truncate"},
                  {engine::VerticalWrapMode::Overflow, "Overflow"})
