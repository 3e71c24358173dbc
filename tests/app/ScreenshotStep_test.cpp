// The headless driver's screenshot step on a scene loaded from files, checked by pixel colours.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessDriver.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Renderer.h"
#include "support/OffscreenGl.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes a complete asset folder to disk and starts a 90 by 160 session on it, so the tests cover
// the way from scene file to PNG. The session must start after the files exist.
class ScreenshotStep : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("render_shot_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "assets/scene");
        std::ofstream(dir / "assets/config.json") << "{}";
        // The camera sits five units in front of a sphere at the origin, which therefore covers
        // the middle of the picture. The canvas holds a bar 20 high, stretched across the full
        // width and anchored to the bottom edge.
        std::ofstream(dir / "assets/scene/01_view.json") << R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -5],
             "components": [{"type": "Camera", "backgroundColor": [0, 0, 0.2]}]},
            {"name": "Sun", "components": [{"type": "Light", "lightType": "Directional"}]},
            {"name": "Bird", "position": [0, 0, 0],
             "components": [{"type": "MeshRenderer", "shape": "sphere", "materials": [{"color": "#d55e00"}]}]},
            {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
             "children": [{"name": "Bar",
                           "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                         "pivot": [0.5, 0], "sizeDelta": [0, 20]},
                           "components": [{"type": "Image", "color": "#00ff00"}]}]}
        ]})";
        Options o;
        o.headless = true;
        o.width = 90;
        o.height = 160;
        o.seed = 1;
        o.assetsDir = (dir / "assets").string();
        o.dataDir = (dir / "data").string();
        ASSERT_EQ(session.start(o), "");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Makes a new driver for each call, while the session and its frame count carry on. File names
    // in the steps are relative to dir.
    std::string run(const json& steps) { return HeadlessDriver(session).runSteps(steps, dir.string()); }

    fs::path dir;
    GameSession session;
};

}  // namespace

TEST_F(ScreenshotStep, WritesThePngAtTheScreenSize) {
    if (!testsupport::haveOffscreenGl()) GTEST_SKIP() << "no OpenGL ES for offscreen rendering here";
    // SetUp does not create the "shots" folder, so the step has to make it for the file to be
    // found below.
    ASSERT_EQ(run(json::parse(R"([{"frames": 2}, {"screenshot": "shots/frame.png"}])")), "");
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir / "shots/frame.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(px) << "the PNG is readable";
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 160);
    // Points at the four RGBA bytes of a pixel, with row 0 at the top as stb_image delivers it.
    auto at = [&](int x, int yFromTop) { return px + (size_t(yFromTop) * size_t(w) + size_t(x)) * 4; };
    unsigned char* centre = at(45, 80);
    // The material's red is 0xd5, or 213, and its blue is 0. The loose limits leave room for
    // shading.
    EXPECT_GT(centre[0], 150);  // vermilion, lit
    EXPECT_LT(centre[2], 80);
    unsigned char* corner = at(2, 2);
    EXPECT_LT(corner[0], 20);
    // A background blue of 0.2 is about 51 of 255, so the limits 35 and 70 bracket it.
    EXPECT_GT(corner[2], 35);  // the camera's dark blue background
    EXPECT_LT(corner[2], 70);
    // The bar fills rows 140 to 159 of 160, which puts row 150 well inside it. Its limits are
    // tight because the light must not shade the UI.
    unsigned char* bar = at(45, 150);  // the UI's green bar along the bottom, over the scene
    EXPECT_LT(bar[0], 20);
    EXPECT_GT(bar[1], 235);
    EXPECT_LT(bar[2], 20);
    stbi_image_free(px);
}

// The argument is checked before anything is drawn, so the first two cases run without OpenGL. The
// path can fail only once there is a picture to write.
TEST_F(ScreenshotStep, BadArgumentsAndPathsFailWithAMessage) {
    struct Case {
        json arg;
        std::string message;
        bool needsGl;
    } cases[] = {
        {3, "\"screenshot\" needs a file name", false},
        {"", "\"screenshot\" needs a file name", false},
        {"/proc/no-such-dir/x.png", "cannot write /proc/no-such-dir/x.png", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arg.dump());
        // Continues instead of skipping the whole test, so the other cases still count on a
        // machine without OpenGL.
        if (c.needsGl && !testsupport::haveOffscreenGl()) continue;
        // The inner braces hold one key and value pair, which nlohmann::json turns into an object,
        // giving a script of a single step.
        std::string err = run(json::array({{{"screenshot", c.arg}}}));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}
