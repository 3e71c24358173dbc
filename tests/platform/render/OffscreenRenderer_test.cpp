// Scenes built in code, rendered offscreen and checked by the colours at known pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/core/Config.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/render/BloomVolume.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkyRenderer.h"
#include "platform/render/UiHook.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int W = 120, H = 240;

struct Rgb {
    int r, g, b;
    int brightness() const { return r + g + b; }
};
std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Pixels addressed like screen points: origin at the bottom left.
struct Frame {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

bool isColour(Rgb c, char which) {
    switch (which) {
        case 'r':
            return c.r > 170 && c.g < 80 && c.b < 80;
        case 'g':
            return c.g > 150 && c.r < 80 && c.b < 80;
        case 'b':
            return c.b > 170 && c.r < 60 && c.g < 60;
        case 'y':
            return c.r > 200 && c.g > 200 && c.b < 80;
        case 'w':
            return c.r > 230 && c.g > 230 && c.b > 230;
        case 'k':
            return c.r < 70 && c.g < 70 && c.b < 70;  // the dark background
    }
    return false;
}

class OffscreenRender : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { renderer() = createOffscreenRenderer(); }
    static void TearDownTestSuite() { renderer().reset(); }
    static std::unique_ptr<Renderer>& renderer() {
        static std::unique_ptr<Renderer> r;
        return r;
    }

    void SetUp() override {
        if (dynamic_cast<NullRenderer*>(renderer().get())) {
            Scene probe;
            std::string why = renderer()->renderFrame(probe, 1, 1);
            // No EGL here is a reason to skip; a renderer that fails to start is a fault.
            if (why.rfind("no OpenGL", 0) == 0) GTEST_SKIP() << why;
            FAIL() << why;
        }
        Screen::width = W;
        Screen::height = H;
        scene = std::make_unique<Scene>();
        GameObject* cam = scene->createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -5});
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
        sun = scene->createObject("Sun")
                  ->AddComponent<Light>();  // travels along +Z, lighting what faces the camera
    }
    void TearDown() override {
        UiHook::set({});
        Config::reset();
    }

    MeshRenderer* box(const char* name, Vector3 at, Vector3 size, Color c, int queue = 2000) {
        GameObject* o = scene->createObject(name);
        o->transform().setPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->shape = "box";
        r->size = size;
        r->materials = {{c, queue}};
        return r;
    }

    // A sky of plain colours: no clouds, no sun.
    SkyRenderer* plainSky(Color top, Color horizon, Color ground) {
        auto* sky = scene->createObject("Sky")->AddComponent<SkyRenderer>();
        sky->topColor = top;
        sky->horizonColor = horizon;
        sky->groundColor = ground;
        sky->cloudCover = 0;
        sky->sunColor.a = 0;
        return sky;
    }

    // A bloom volume that makes everything brighter than half glow.
    BloomVolume* bloom() {
        auto* volume = scene->createObject("Bloom")->AddComponent<BloomVolume>();
        volume->intensity = 1;
        volume->threshold = 0.5f;
        return volume;
    }

    Frame render() {
        Frame f;
        EXPECT_EQ(renderer()->renderFrame(*scene, W, H), "");
        EXPECT_EQ(renderer()->readPixels(f.rgba, f.w, f.h), "");
        EXPECT_EQ(f.w, W);
        EXPECT_EQ(f.h, H);
        return f;
    }

    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    Light* sun = nullptr;
};

UiVertex vtx(float x, float y, float u, float v, Rgb c, uint8_t a = 255) {
    return {x, y, u, v, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), a};
}
void quad(UiDrawList& out, float x0, float y0, float x1, float y1, Rgb c, int image = 0,
          ScissorRect sc = {}) {
    UiVertex q[4] = {vtx(x0, y0, 0, 1, c), vtx(x1, y0, 1, 1, c), vtx(x1, y1, 1, 0, c), vtx(x0, y1, 0, 0, c)};
    out.addQuad(q, image, sc);
}

}  // namespace

// The camera looks along +Z with +X on the right: a mesh placed right of centre shows on the right
// (no mirroring), and the UI lands at its screen pixels measured from the bottom left.
TEST_F(OffscreenRender, MeshesAndUiLandWhereTheyShould) {
    box("Red", {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    box("Green", {0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 1, 0, 1});
    auto* mirrored = box("Mirrored", {0, 1.6f, 0}, {0.6f, 0.6f, 0.6f}, {1, 0, 0, 1});
    mirrored->transform().setLocalScale({-1, 1, 1});
    UiHook::set([](Scene&, UiDrawList& out) { quad(out, 0, 0, 30, 30, {0, 0, 255}); });

    Frame f = render();
    EXPECT_PRED2(isColour, f.at(60, 120), 'r') << f.at(60, 120);
    EXPECT_PRED2(isColour, f.at(97, 120), 'g') << f.at(97, 120);
    EXPECT_PRED2(isColour, f.at(23, 120), 'k') << f.at(23, 120);
    EXPECT_PRED2(isColour, f.at(60, 120 + 66), 'r')
        << "a mirroring scale must not cull the mesh: " << f.at(60, 186);
    EXPECT_PRED2(isColour, f.at(5, 5), 'b') << f.at(5, 5);
    EXPECT_PRED2(isColour, f.at(25, 25), 'b') << f.at(25, 25);
    EXPECT_PRED2(isColour, f.at(5, 235), 'k') << "the UI is drawn from the bottom left: " << f.at(5, 235);
}

// Two identical boxes in one place: the higher render queue draws later and shows, whichever comes
// first in the scene.
TEST_F(OffscreenRender, HigherRenderQueueDrawsLater) {
    struct Case {
        int firstQueue, secondQueue;
        char expected;
    } cases[] = {{2000, 3500, 'g'}, {3500, 2000, 'r'}, {2000, 2000, 'g'}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstQueue) + " then " + std::to_string(c.secondQueue));
        SetUp();
        box("First", {}, {1, 1, 1}, {1, 0, 0, 1}, c.firstQueue);
        box("Second", {}, {1, 1, 1}, {0, 1, 0, 1}, c.secondQueue);
        Frame f = render();
        EXPECT_PRED2(isColour, f.at(60, 120), c.expected) << f.at(60, 120);
    }
}

TEST_F(OffscreenRender, OutlineShowsOnlyWhileEnabled) {
    MeshRenderer* r = box("Bird", {}, {1, 1, 1}, {1, 0, 0, 1});
    auto* outline = r->gameObject().AddComponent<Outline>();
    outline->outlineColor = {1, 1, 0, 1};
    outline->outlineWidth = 0.2f;
    // Just right of the box's silhouette.
    Frame on = render();
    EXPECT_PRED2(isColour, on.at(84, 120), 'y') << on.at(84, 120);
    EXPECT_PRED2(isColour, on.at(60, 120), 'r') << "the outline stays behind the mesh: " << on.at(60, 120);
    outline->setEnabled(false);
    Frame off = render();
    EXPECT_PRED2(isColour, off.at(84, 120), 'k') << off.at(84, 120);
}

// The outline goes around the whole silhouette only: a part standing out in front of the body (a wing)
// gets no ring of its own inside the body.
TEST_F(OffscreenRender, OutlineTracesOnlyTheSilhouette) {
    MeshRenderer* body = box("Bird", {}, {1, 1, 1}, {1, 0, 0, 1});
    GameObject* wing = scene->createObject("Wing", &body->gameObject());
    wing->transform().setLocalPosition({0, 0, -0.6f});
    auto* w = wing->AddComponent<MeshRenderer>();
    w->size = {0.3f, 0.3f, 0.3f};
    w->materials = {{{0, 1, 0, 1}, 2000}};
    auto* outline = body->gameObject().AddComponent<Outline>();
    outline->outlineColor = {1, 1, 0, 1};
    outline->outlineWidth = 0.2f;
    Frame f = render();
    EXPECT_PRED2(isColour, f.at(60, 120), 'g') << f.at(60, 120);
    EXPECT_PRED2(isColour, f.at(72, 120), 'r')
        << "no outline around the wing inside the body: " << f.at(72, 120);
    EXPECT_PRED2(isColour, f.at(84, 120), 'y') << f.at(84, 120);
}

// A slender cone (a beak, a crest's spike) keeps a wide outline along its whole side, not only at the
// base, where the normals of a cone with no rings between base and tip would have it taper to nothing.
TEST_F(OffscreenRender, OutlineKeepsItsWidthAlongASlenderCone) {
    MeshRenderer* r = box("Beak", {}, {0.3f, 2, 0.3f}, {1, 0, 0, 1});
    r->shape = "cone";
    auto* outline = r->gameObject().AddComponent<Outline>();
    outline->outlineColor = {1, 1, 0, 1};
    outline->outlineWidth = 0.2f;
    Frame f = render();
    for (float up : {0.5f, 0.75f}) {
        SCOPED_TRACE(up);
        float y = -1 + 2 * up, radius = 0.15f * (1 - up);
        Vector3 p = camera->WorldToScreenPoint({radius + 0.6f * outline->outlineWidth, y, 0});
        EXPECT_PRED2(isColour, f.at(int(p.x), int(p.y)), 'y') << f.at(int(p.x), int(p.y));
    }
}

// A still scene is not drawn again, so whatever changes must show at once: each change below, made
// after a frame of the still scene, shows in the next frame (a change of the sky's colours within the
// frames it takes to shade the sky again, a band a frame).
TEST_F(OffscreenRender, AnyChangeToAStillSceneShows) {
    struct Case {
        const char* what;
        std::function<void(MeshRenderer&, Outline&, SkyRenderer&)> change;
        int x, y, frames = 1;
    } cases[] = {
        {"a box moves",
         [](auto& r, auto&, auto&) {
             r.transform().setPosition({2, 0, 0});
         },
         60, 120},
        {"its colour",
         [](auto& r, auto&, auto&) {
             r.materials.edit()[0].color = {0, 1, 0, 1};
         },
         60, 120},
        {"the light", [this](auto&, auto&, auto&) { sun->intensity = 0; }, 60, 120},
        {"the outline's colour",
         [](auto&, auto& o, auto&) {
             o.outlineColor = {1, 1, 1, 1};
         },
         84, 120},
        {"the outline's width", [](auto&, auto& o, auto&) { o.outlineWidth = 0; }, 84, 120},
        {"the fog",
         [](auto&, auto&, auto& sky) {
             sky.fog = 1, sky.fogStart = 0, sky.fogEnd = 1, sky.fogColor = {1, 1, 1, 1};
         },
         60, 120},
        {"the sky's colours",
         [](auto&, auto&, auto& sky) {
             sky.topColor = sky.horizonColor = {1, 1, 1, 1};
         },
         5, 235, 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MeshRenderer* r = box("Box", {}, {1, 1, 1}, {1, 0, 0, 1});
        auto* outline = r->gameObject().AddComponent<Outline>();
        outline->outlineColor = {1, 1, 0, 1};
        outline->outlineWidth = 0.2f;
        SkyRenderer* sky = plainSky({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1});
        render();
        Rgb before = render().at(c.x, c.y);
        c.change(*r, *outline, *sky);
        Frame f;
        for (int i = 0; i < c.frames; ++i) f = render();
        Rgb after = f.at(c.x, c.y);
        EXPECT_GT(std::abs(after.r - before.r) + std::abs(after.g - before.g) + std::abs(after.b - before.b),
                  90)
            << before << " then " << after;
    }
}

// While only the sky changes, the kept meshes stay in front of it: an opaque mesh as it was, and a
// half-transparent one blended with the new sky.
TEST_F(OffscreenRender, KeptMeshesStayInFrontOfAChangingSky) {
    for (bool glass : {false, true}) {
        SCOPED_TRACE(glass ? "with a half-transparent box" : "opaque boxes only");
        SetUp();
        box("Opaque", {-1, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
        if (glass) box("Glass", {1, 0, 0}, {1, 1, 1}, {1, 0, 0, 0.5f});
        SkyRenderer* sky = plainSky({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1});
        Frame blue;
        for (int i = 0; i < 5; ++i) blue = render();  // the sky settles, a band a frame
        sky->topColor = sky->horizonColor = sky->groundColor = {0, 1, 0, 1};
        Frame green;
        for (int i = 0; i < 4; ++i) green = render();
        Vector3 opaque = camera->WorldToScreenPoint({-1, 0, 0});
        EXPECT_PRED2(isColour, green.at(int(opaque.x), int(opaque.y)), 'r')
            << green.at(int(opaque.x), int(opaque.y));
        EXPECT_PRED2(isColour, green.at(5, 235), 'g') << green.at(5, 235);
        if (glass) {
            Vector3 p = camera->WorldToScreenPoint({1, 0, 0});
            Rgb before = blue.at(int(p.x), int(p.y)), after = green.at(int(p.x), int(p.y));
            EXPECT_GT(before.b, before.g + 60) << before;
            EXPECT_GT(after.g, after.b + 60) << after;
        }
    }
}

// Weather and bloom draw over the kept sky and meshes each frame, not over the last frame's weather and
// glow: once the sky has settled, frames of an unchanged scene at one moment are identical.
TEST_F(OffscreenRender, WeatherAndBloomOverAStillSceneDoNotPileUp) {
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow ? "weather and bloom" : "weather");
        SetUp();
        box("White", {}, {1, 1, 1}, {1, 1, 1, 1});
        SkyRenderer* sky = plainSky({0.1f, 0.1f, 0.3f, 1}, {0.1f, 0.1f, 0.3f, 1}, {0.1f, 0.1f, 0.3f, 1});
        sky->rain = sky->snow = 1;
        if (glow) bloom();
        Frame first;
        for (int i = 0; i < 5; ++i) first = render();
        for (int i = 0; i < 3; ++i) ASSERT_EQ(render().rgba, first.rgba) << "frame " << i + 2;
    }
}

// Whatever of a frame is drawn again over the last one (a part of the UI, the weather's streaks and
// flakes) leaves the frame exactly as a renderer that draws it whole from nothing.
TEST_F(OffscreenRender, AFrameDrawnOverTheLastEqualsItDrawnWhole) {
    struct Ui {
        Rgb colour{255, 0, 0};
        float x = 10;
        bool extra = false;
    };
    Image checker;
    checker.width = checker.height = 2;
    checker.pixels = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 128};
    struct Case {
        const char* what;
        bool snow, glow;
        std::function<void(Ui&, int image)> change;
    } cases[] = {
        {"a quad changes colour", false, false,
         [](Ui& ui, int) {
             ui.colour = {0, 255, 0};
         }},
        {"a quad moves", false, false, [](Ui& ui, int) { ui.x = 70; }},
        {"a quad comes", false, false, [](Ui& ui, int) { ui.extra = true; }},
        {"an image changes", false, false,
         [&](Ui&, int image) {
             Image other = checker;
             other.pixels[0] = 0;
             ImageRegistry::update(image, other);
         }},
        {"nothing", false, false, [](Ui&, int) {}},
        {"the snow falls on", true, false, [](Ui&, int) {}},
        {"the snow falls on while a quad moves", true, false, [](Ui& ui, int) { ui.x = 70; }},
        {"the snow falls on while a quad comes", true, false, [](Ui& ui, int) { ui.extra = true; }},
        {"a quad moves in the glow", false, true, [](Ui& ui, int) { ui.x = 70; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        box("Box", {0.5f, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
        SkyRenderer* sky = plainSky({0.1f, 0.2f, 0.5f, 1}, {0.3f, 0.4f, 0.6f, 1}, {0.1f, 0.3f, 0.1f, 1});
        sky->snow = c.snow ? 1 : 0;
        if (c.glow) bloom();
        int image = ImageRegistry::add(checker);
        Ui ui;
        UiHook::set([&ui, image](Scene&, UiDrawList& out) {
            quad(out, 0, 180, 120, 240, {255, 255, 255}, 0);
            out.vertices.back().a = out.vertices[out.vertices.size() - 2].a = 128;  // a fading panel
            quad(out, ui.x, 20, ui.x + 30, 50, ui.colour);
            quad(out, 40, 90, 80, 130, {255, 255, 255}, image, ScissorRect{40, 90, 30, 40});
            if (ui.extra) quad(out, 90, 200, 110, 220, {0, 0, 255});
        });
        Time::time = 5.3f;
        for (int i = 0; i < 5; ++i) render();
        c.change(ui, image);
        Time::time = 5.5f;
        Frame over = render();
        auto fresh = createOffscreenRenderer();
        Frame whole;
        ASSERT_EQ(fresh->renderFrame(*scene, W, H), "");
        ASSERT_EQ(fresh->readPixels(whole.rgba, whole.w, whole.h), "");
        ASSERT_EQ(over.rgba.size(), whole.rgba.size());
        int differ = 0;
        for (size_t i = 0; i < over.rgba.size(); ++i) differ += over.rgba[i] != whole.rgba[i];
        EXPECT_EQ(differ, 0) << "bytes that differ";
    }
}

// The weather falls behind the UI, wherever the UI draws anything: under an opaque panel and under a
// faint one alike, and not where a UI image is clear.
TEST_F(OffscreenRender, WeatherFallsBehindTheUi) {
    auto* sky = plainSky({0.1f, 0.1f, 0.15f, 1}, {0.1f, 0.1f, 0.15f, 1}, {0.1f, 0.1f, 0.15f, 1});
    Image clear;
    clear.width = clear.height = 1;
    clear.pixels = {0, 0, 0, 0};
    int id = ImageRegistry::add(clear);
    UiHook::set([id](Scene&, UiDrawList& out) {
        quad(out, 0, 0, 40, 240, {20, 20, 20});
        UiVertex faint[4] = {vtx(40, 0, 0, 0, {20, 20, 20}, 2), vtx(80, 0, 0, 0, {20, 20, 20}, 2),
                             vtx(80, 240, 0, 0, {20, 20, 20}, 2), vtx(40, 240, 0, 0, {20, 20, 20}, 2)};
        out.addQuad(faint, 0);
        quad(out, 80, 0, 120, 240, {255, 255, 255}, id);
    });
    Frame dry = render();
    sky->snow = sky->rain = 1;
    int lit[3] = {};
    for (int i = 0; i < 4; ++i, Time::time += 0.3f) {
        Frame wet = render();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                lit[x / 40] += wet.at(x, y).brightness() > dry.at(x, y).brightness() + 30;
    }
    EXPECT_EQ(lit[0], 0) << "under the opaque panel";
    EXPECT_EQ(lit[1], 0) << "under the faint panel";
    EXPECT_GT(lit[2], 100) << "under the clear image";
}

// A switched-off light goes dark; it does not bring back the default light of a scene without lights.
TEST_F(OffscreenRender, LightsSwitchOnAndOff) {
    box("Grey", {}, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
    sun->setEnabled(false);
    GameObject* lamp = scene->createObject("Lamp");
    lamp->transform().setPosition({0, 0, -2});
    auto* point = lamp->AddComponent<Light>();
    point->type = LightType::Point;
    point->range = 6;
    point->intensity = 1.5f;

    Frame lit = render();
    point->setEnabled(false);
    Frame dark = render();
    lamp->SetActive(false);
    Frame inactive = render();
    EXPECT_GT(lit.at(60, 120).brightness(), dark.at(60, 120).brightness() + 150)
        << lit.at(60, 120) << " vs " << dark.at(60, 120);
    EXPECT_EQ(dark.at(60, 120).brightness(), inactive.at(60, 120).brightness());
}

TEST_F(OffscreenRender, BloomVolumeMakesBrightPartsGlow) {
    box("White", {}, {1, 1, 1}, {1, 1, 1, 1});
    sun->intensity = 2;
    Frame plain = render();
    auto* volume = bloom();
    Frame glowing = render();
    EXPECT_GT(glowing.at(88, 120).brightness(), plain.at(88, 120).brightness() + 30)
        << glowing.at(88, 120) << " vs " << plain.at(88, 120);
    EXPECT_PRED2(isColour, glowing.at(60, 120), 'w');
    volume->setEnabled(false);
    Frame off = render();
    EXPECT_EQ(off.at(88, 120).brightness(), plain.at(88, 120).brightness());
}

// The sky runs from the horizon colour straight ahead to the top colour above, and weather draws over it.
TEST_F(OffscreenRender, SkyGradientAndWeather) {
    plainSky({0, 0, 1, 1}, {1, 0, 0, 1}, {0.55f, 0.6f, 0.5f, 1});
    Frame clear;
    for (int i = 0; i < 4; ++i) clear = render();  // from the last test's sky, a band a frame
    Rgb top = clear.at(60, 235), horizon = clear.at(60, 122);
    EXPECT_GT(top.b, top.r) << top;
    EXPECT_GT(horizon.r, horizon.b + 100) << horizon;
}

// A change of the sky's colours shows over the whole sky within a few frames; a turn of the camera
// shows in the next one.
TEST_F(OffscreenRender, SkyFollowsItsColoursAndTheCamera) {
    auto* sky = plainSky({1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1});
    render();
    sky->topColor = sky->horizonColor = sky->groundColor = {0, 0, 1, 1};
    Frame f;
    for (int i = 0; i < 8; ++i) f = render();
    for (int y = 0; y < H; y += 4)
        for (int x : {0, W / 2, W - 1})
            ASSERT_GT(f.at(x, y).b, f.at(x, y).r + 150) << x << "," << y << " " << f.at(x, y);

    sky->topColor = {0, 0, 1, 1};
    sky->horizonColor = sky->groundColor = {1, 0, 0, 1};
    for (int i = 0; i < 8; ++i) f = render();
    Rgb ahead = f.at(60, 122);
    EXPECT_GT(ahead.r, ahead.b + 100) << ahead;
    camera->transform().setLocalEulerAngles({-60, 0, 0});  // looking up
    f = render();
    ahead = f.at(60, 122);
    EXPECT_GT(ahead.b, ahead.r) << ahead;
}

// Bloom's glow fades smoothly away from a bright box on every side and leaves the far parts of the frame
// as they were.
TEST_F(OffscreenRender, BloomFadesSmoothlyAndStaysNearTheBrightParts) {
    box("White", {-0.8f, 1.2f, 0}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 1});
    sun->intensity = 2;
    Frame plain = render();
    bloom();
    Frame glowing = render();
    int cx = -1, cy = -1;  // the box's middle, found from the frame
    for (int y = 0; y < H && cx < 0; ++y)
        for (int x = 0; x < W; ++x)
            if (isColour(plain.at(x, y), 'w')) {
                cx = x + 4;
                cy = y + 4;
                break;
            }
    ASSERT_GE(cx, 0) << "the box shows";
    struct Dir {
        int dx, dy;
    } dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (Dir d : dirs) {
        SCOPED_TRACE(std::to_string(d.dx) + "," + std::to_string(d.dy));
        int x = cx, y = cy;
        while (isColour(plain.at(x, y), 'w')) x += d.dx, y += d.dy;
        int added = glowing.at(x, y).brightness() - plain.at(x, y).brightness();
        EXPECT_GT(added, 20) << "glow just past the edge";
        for (int i = 0; i < 40 && x + d.dx >= 0 && x + d.dx < W && y + d.dy >= 0 && y + d.dy < H; ++i) {
            x += d.dx;
            y += d.dy;
            int next = glowing.at(x, y).brightness() - plain.at(x, y).brightness();
            EXPECT_LE(added - next, added / 3 + 12) << "no sudden edge in the glow at " << x << "," << y;
            added = next;
        }
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 60; x < W; ++x)
            ASSERT_EQ(glowing.at(x, y).brightness(), plain.at(x, y).brightness()) << x << "," << y;
}

// Rain and snow lighten pixels in every quarter of a wide and of a tall frame, only while they fall, and
// move on as the clock runs.
TEST_F(OffscreenRender, RainAndSnowFallOverTheWholeFrame) {
    Color night = {0.1f, 0.1f, 0.15f, 1};
    auto* sky = plainSky(night, night, night);
    struct Case {
        float rain, snow;
        int w, h;
    } cases[] = {
        {1, 0, 240, 480}, {0, 1, 240, 480}, {1, 0, 480, 240}, {0, 1, 480, 240}, {0.3f, 0.3f, 240, 480}};
    auto frame = [&](int w, int h) {
        Frame f;
        EXPECT_EQ(renderer()->renderFrame(*scene, w, h), "");
        EXPECT_EQ(renderer()->readPixels(f.rgba, f.w, f.h), "");
        return f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rain " + std::to_string(c.rain) + " snow " + std::to_string(c.snow) + " at " +
                     std::to_string(c.w) + "x" + std::to_string(c.h));
        sky->rain = sky->snow = 0;
        Frame clear = frame(c.w, c.h);
        sky->rain = c.rain;
        sky->snow = c.snow;
        Frame wet = frame(c.w, c.h);
        Time::time += 0.25f;
        Frame later = frame(c.w, c.h);
        int quarter[4] = {}, moved = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int lit = wet.at(x, y).brightness() - clear.at(x, y).brightness();
                EXPECT_GE(lit, -3) << "weather only lightens, at " << x << "," << y;
                if (lit > 40) ++quarter[(x * 2 / c.w) + 2 * (y * 2 / c.h)];
                moved += std::abs(later.at(x, y).brightness() - wet.at(x, y).brightness()) > 40;
            }
        for (int q = 0; q < 4; ++q) EXPECT_GT(quarter[q], 15) << "quarter " << q;
        EXPECT_GT(moved, 100);
        sky->rain = sky->snow = 0;
        Frame dry = frame(c.w, c.h);
        EXPECT_EQ(dry.rgba, clear.rgba);
    }
}

// Fog fades what lies past its start distance toward the fog colour and leaves nearer things alone.
TEST_F(OffscreenRender, FogFadesOnlyBeyondItsStart) {
    struct Case {
        float start, end;
        bool fogged;
    } cases[] = {{0, 8, true}, {50, 160, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        SetUp();
        box("Red", {}, {1, 1, 1}, {1, 0, 0, 1});
        auto* sky = scene->createObject("Sky")->AddComponent<SkyRenderer>();
        sky->fog = 1;
        sky->fogColor = {0, 0, 1, 1};
        sky->fogStart = c.start;
        sky->fogEnd = c.end;
        Rgb px = render().at(60, 120);
        if (c.fogged)
            EXPECT_GT(px.b, 120) << px;
        else
            EXPECT_PRED2(isColour, px, 'r') << px;
    }
}

TEST_F(OffscreenRender, UiImagesBlendAndClip) {
    Image img;
    img.width = 1;
    img.height = 2;
    img.pixels = {255, 0, 0, 255, 0, 255, 0, 255};  // first row red, second green
    int id = ImageRegistry::add(img);
    UiHook::set([id](Scene&, UiDrawList& out) {
        quad(out, 0, 200, 40, 240, {255, 255, 255}, id);
        quad(out, 60, 0, 120, 40, {255, 255, 255}, 0, ScissorRect{60, 0, 30, 40});
        UiVertex half[4] = {vtx(0, 100, 0, 0, {0, 0, 255}, 128), vtx(30, 100, 0, 0, {0, 0, 255}, 128),
                            vtx(30, 130, 0, 0, {0, 0, 255}, 128), vtx(0, 130, 0, 0, {0, 0, 255}, 128)};
        out.addQuad(half, 0);
    });
    Frame f = render();
    EXPECT_PRED2(isColour, f.at(20, 236), 'r') << "v = 0 is the image's first row, on top: " << f.at(20, 236);
    EXPECT_PRED2(isColour, f.at(20, 204), 'g') << f.at(20, 204);
    EXPECT_PRED2(isColour, f.at(70, 20), 'w') << f.at(70, 20);
    EXPECT_PRED2(isColour, f.at(110, 20), 'k') << "clipped by the scissor: " << f.at(110, 20);
    Rgb blended = f.at(15, 115);
    EXPECT_GT(blended.b, 100);
    EXPECT_LT(blended.b, 180) << "half-transparent blue over the dark background: " << blended;
}

// Coverage images (the font atlas) draw the vertex colour with the coverage as alpha; an image whose
// pixels fall short of its size draws as plain white, tinted.
TEST_F(OffscreenRender, CoverageImagesTintByTheirAlpha) {
    Image img;
    img.width = 1;
    img.height = 2;
    img.format = Image::Format::Coverage;
    img.pixels = {255, 0};  // first row covered, second clear
    int id = ImageRegistry::add(img);
    img.pixels = {255};
    int shortId = ImageRegistry::add(img);
    UiHook::set([id, shortId](Scene&, UiDrawList& out) {
        quad(out, 0, 200, 40, 240, {255, 0, 0}, id);
        quad(out, 60, 200, 100, 240, {0, 255, 0}, shortId);
    });
    Frame f = render();
    EXPECT_PRED2(isColour, f.at(20, 236), 'r') << f.at(20, 236);
    EXPECT_PRED2(isColour, f.at(20, 204), 'k') << "no coverage, the background shows: " << f.at(20, 204);
    EXPECT_PRED2(isColour, f.at(80, 204), 'g') << f.at(80, 204);
}

TEST_F(OffscreenRender, BrokenShapesDrawNothingAndOthersStillDraw) {
    MeshRenderer* bad = box("Bad", {}, {1, 1, 1}, {0, 1, 0, 1});
    bad->shape = "dragon";
    box("Good", {0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 1, 0, 1});
    Frame f = render();
    EXPECT_PRED2(isColour, f.at(60, 120), 'k') << f.at(60, 120);
    EXPECT_PRED2(isColour, f.at(97, 120), 'g') << f.at(97, 120);
}

// At a reduced render scale the scene lands where it did at full scale, and the UI keeps its sharp pixel
// edges; a render scale out of range falls back to the default.
TEST_F(OffscreenRender, RenderScaleShrinksTheSceneOnly) {
    box("Red", {}, {1, 1, 1}, {1, 0, 0, 1});
    UiHook::set([](Scene&, UiDrawList& out) { quad(out, 0, 0, 31, 31, {0, 0, 255}); });
    for (nlohmann::json scale :
         {nlohmann::json(0.5), nlohmann::json(0.25), nlohmann::json(7), nlohmann::json("x")}) {
        SCOPED_TRACE(scale.dump());
        Config::set("renderScale", scale);
        Frame f = render();
        EXPECT_PRED2(isColour, f.at(60, 120), 'r') << f.at(60, 120);
        EXPECT_PRED2(isColour, f.at(23, 120), 'k') << f.at(23, 120);
        EXPECT_PRED2(isColour, f.at(30, 30), 'b') << f.at(30, 30);
        EXPECT_PRED2(isColour, f.at(31, 31), 'k') << "the UI's edge stays sharp: " << f.at(31, 31);
    }
}
