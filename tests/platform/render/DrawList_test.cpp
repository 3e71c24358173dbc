#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

using namespace engine::render;

namespace {

// An 8x8 image of one colour but for a clear top-left texel, like a panel with a rounded corner.
Image panel(bool corner) {
    Image img;
    img.width = img.height = 8;
    for (int i = 0; i < 64; ++i) img.pixels.insert(img.pixels.end(), {200, 100, 50, 255});
    if (corner) std::fill(img.pixels.begin(), img.pixels.begin() + 4, uint8_t(0));
    return img;
}

UiDrawList one(int id, float u0, float v0, float u1, float v1) {
    UiDrawList l;
    const UiVertex c[4] = {{0, 0, u0, v1, 255, 255, 255, 128},
                           {10, 0, u1, v1, 255, 255, 255, 128},
                           {10, 10, u1, v0, 255, 255, 255, 128},
                           {0, 10, u0, v0, 255, 255, 255, 128}};
    l.addQuad(c, id);
    return l;
}

}  // namespace

// A quad whose sampled texels (filtering reaches half a texel past its edges) are all alike draws in
// plain colour, its vertex colour times the texel's; any other keeps its image.
TEST(UiDrawList, QuadsOverOneColouredPartsOfAnImageBecomePlain) {
    int id = ImageRegistry::add(panel(true));
    struct Case {
        const char* what;
        float u0, v0, u1, v1;
        bool plain;
    } cases[] = {
        {"the middle", 0.25f, 0.25f, 0.75f, 0.75f, true},
        {"the whole image, corner included", 0, 0, 1, 1, false},
        {"a part whose edge filters in the corner", 0.125f, 0.125f, 0.5f, 0.5f, false},
        {"a part a texel clear of the corner", 0.25f, 0.125f, 0.5f, 0.5f, true},
        {"past the far edge, clamped to the image", 0.5f, 0.5f, 1.5f, 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList l = one(id, c.u0, c.v0, c.u1, c.v1);
        ASSERT_EQ(l.batches.size(), 1u);
        EXPECT_EQ(l.batches[0].imageId, c.plain ? 0 : id);
        const UiVertex& v = l.vertices[0];
        if (c.plain) {
            EXPECT_EQ(v.r, 200);
            EXPECT_EQ(v.g, 100);
            EXPECT_EQ(v.b, 50);
            EXPECT_EQ(v.a, 128);
        } else {
            EXPECT_EQ(v.r, 255);
            EXPECT_EQ(v.a, 128);
        }
    }
    // A new version of the image is looked at afresh.
    ImageRegistry::update(id, panel(false));
    EXPECT_EQ(one(id, 0, 0, 1, 1).batches[0].imageId, 0);
    ImageRegistry::update(id, panel(true));
    EXPECT_EQ(one(id, 0, 0, 1, 1).batches[0].imageId, id);
}

// A coverage image is white with its coverage as alpha; an image with fewer pixels than its size
// says is never read past its end and keeps its image.
TEST(UiDrawList, CoverageImagesAndShortImages) {
    Image mask;
    mask.width = mask.height = 8;
    mask.format = Image::Format::Coverage;
    mask.pixels.assign(64, 102);
    mask.pixels[0] = 0;
    int maskId = ImageRegistry::add(mask);
    UiDrawList middle = one(maskId, 0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_EQ(middle.batches[0].imageId, 0);
    EXPECT_EQ(middle.vertices[0].r, 255);
    EXPECT_EQ(middle.vertices[0].a, 51);  // 128 x 102 / 255
    EXPECT_EQ(one(maskId, 0, 0, 1, 1).batches[0].imageId, maskId);

    Image shorter = panel(false);
    shorter.pixels.resize(16);
    int shortId = ImageRegistry::add(shorter);
    EXPECT_EQ(one(shortId, 0.25f, 0.25f, 0.75f, 0.75f).batches[0].imageId, shortId);
}
