/*
 * Finds the image behind a sprite path and turns an Image's rectangle into textured quads. Sprite
 * asks spriteId() for a registry id, which is loaded once per path and then remembered.
 * Image::draw() builds the rectangle around the pivot, then either cuts it into nine parts or fits
 * and trims it, and passes each piece to DrawContext::quad(), which maps it to the screen and
 * appends it to the draw list. Image id 0 stands for a plain colour.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Config.h"
#include "platform/ui/DrawContext.h"

namespace engine {

// ---- sprites ----

namespace {
std::string spriteFile(const std::string& path) {
    return Config::assetsDir() + "/sprites/" + path;
}

// Ids by path, failures included, so a missing sprite is reported once and not read again every frame.
int spriteId(const std::string& path) {
    static std::mutex m;
    static std::map<std::string, int> ids;
    // Held during the load as well, so two threads asking for the same new path do not both read
    // it.
    std::lock_guard lock(m);
    auto it = ids.find(path);
    if (it != ids.end()) return it->second;
    int id = render::ImageRegistry::loadPng(spriteFile(path));
    ids[path] = id;
    return id;
}
}  // namespace

// Tests only that a regular file is there, and gives an empty sprite otherwise. The error code
// overload keeps file system errors from throwing.
Sprite Sprite::Load(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(spriteFile(path), ec)) return {};
    return Sprite(path);
}

int Sprite::imageId() const {
    return path.empty() ? 0 : spriteId(path);
}
// May load the sprite on first use; 0 when there is no image, which height() does too.
int Sprite::width() const {
    const render::Image* img = render::ImageRegistry::get(imageId());
    return img ? img->width : 0;
}
int Sprite::height() const {
    const render::Image* img = render::ImageRegistry::get(imageId());
    return img ? img->height : 0;
}

// ---- drawing ----

void ui::DrawContext::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                           Color col, int imageId) {
    // Clamps first, so tints outside 0 to 1 cannot wrap around, then rounds: 0.5 becomes 128.
    auto byte = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t r = byte(col.r), g = byte(col.g), b = byte(col.b), a = byte(col.a);
    // All four corners are mapped separately, so a rotated or skewed matrix works. They are then
    // listed in order around the edge, with v0 staying on the y0 side.
    Vector2 p0 = map(x0, y0), p1 = map(x0, y1), p2 = map(x1, y1), p3 = map(x1, y0);
    const render::UiVertex corners[4] = {{p0.x, p0.y, u0, v0, r, g, b, a},
                                         {p3.x, p3.y, u1, v0, r, g, b, a},
                                         {p2.x, p2.y, u1, v1, r, g, b, a},
                                         {p1.x, p1.y, u0, v1, r, g, b, a}};
    out.addQuad(corners, imageId, scissor);
}

void Image::fields(FieldVisitor& v) {
    graphicFields(v);
    v.field("sprite", sprite);
    v.field("imageType", type);  // "type" names the component in scene files
    v.field("border", border);
    v.field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    v.field("preserveAspect", preserveAspect);
    v.field("fillMethod", fillMethod);
    v.field("fillAmount", fillAmount);
    v.field("fillOrigin", fillOrigin);
}

// Writes sizeDelta, which equals the size only while the anchors coincide. Does nothing without a
// sprite.
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    rt->setSizeDelta({float(sprite.width()), float(sprite.height())});
}

void Image::draw(ui::DrawContext& ctx, Color tint) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector2 size = rt->cachedSize();
    // Local space has its origin at the pivot: a 200 by 100 rectangle with pivot (0.5, 0) spans x
    // from -100 to 100 and y from 0 to 100.
    Rect r(-rt->pivot().x * size.x, -rt->pivot().y * size.y, size.x, size.y);
    if (r.width <= 0 || r.height <= 0) return;
    int id = sprite.imageId();
    const render::Image* img = id ? render::ImageRegistry::get(id) : nullptr;
    // A sprite whose image is unavailable is drawn as a solid rectangle in the tint.
    if (!img) id = 0;

    if (type == Type::Sliced && img && img->width > 0 && img->height > 0) {
        float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
        float l = border.left / ppu, rr = border.right / ppu, b = border.bottom / ppu, t = border.top / ppu;
        // Corners shrink together when the rectangle is smaller than the two borders.
        if (l + rr > r.width && l + rr > 0) {
            // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, which leaves the
            // middle column empty.
            float k = r.width / (l + rr);
            l *= k;
            rr *= k;
        }
        if (b + t > r.height && b + t > 0) {
            float k = r.height / (b + t);
            b *= k;
            t *= k;
        }
        float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
        float W = float(img->width), H = float(img->height);
        // Texture cuts use the unscaled border, so shrunken corners still show their whole part of
        // the sprite. A left border of 16 in an image 64 wide cuts at u = 0.25.
        float us[4] = {0, border.left / W, 1 - border.right / W, 1};
        // v runs down the image: the bottom of the rectangle samples its last row.
        float vs[4] = {1, 1 - border.bottom / H, border.top / H, 0};
        for (int yi = 0; yi < 3; ++yi)
            for (int xi = 0; xi < 3; ++xi) {
                // Cells without area, such as those of a zero border, are left out.
                if (xs[xi + 1] - xs[xi] <= 0 || ys[yi + 1] - ys[yi] <= 0) continue;
                ctx.quad(xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1], vs[yi + 1], tint,
                         id);
            }
        return;
    }

    float u0 = 0, v0 = 1, u1 = 1, v1 = 0;
    if (preserveAspect && img && img->width > 0 && img->height > 0) {
        float aspect = float(img->width) / float(img->height);
        // Narrows or flattens the rectangle to the sprite's aspect and centres it: a square sprite
        // in 200 by 100 becomes 100 wide, moved in by 50. This precedes filling, so fillAmount
        // applies to the fitted rectangle.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    if (type == Type::Filled) {
        float f = std::clamp(fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        // Rectangle and texture are trimmed by the same fraction, so the sprite is cut off and not
        // squashed: 0.25 from the left keeps a quarter of the width and u from 0 to 0.25.
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * f;
            if (fillOrigin == 0) {
                u1 = f;
            } else {
                // The right edge has to be read before r.width is reduced; the vertical case below
                // does likewise with its top edge.
                r.x = r.xMax() - w;
                u0 = 1 - f;
            }
            r.width = w;
        } else {
            float h = r.height * f;
            if (fillOrigin == 0) {
                v1 = 1 - f;
            } else {
                r.y = r.yMax() - h;
                v0 = f;
            }
            r.height = h;
        }
    }
    ctx.quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), u0, v0, u1, v1, tint, id);
}

}  // namespace engine
