#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

using namespace engine::render;

namespace {

// An 8x8 image of one colour but for a clear top-left texel, like a panel with a rounded corner.
Image panel(bool corner) {
    Image img;
    img.width = img.height = 8;
    for (int i = 0; i < 64; ++i) img.rgba.insert(img.rgba.end(), {200, 100, 50, 255});
    if (corner) std::fill(img.rgba.begin(), img.rgba.begin() + 4, uint8_t(0));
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
