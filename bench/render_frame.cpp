// Offscreen frame of the largest board at 1080x2340 on Mesa's software rasteriser: two trees, ten
// branches, 27 birds of nine kinds, the sky, and a UI draw list the size of the game screen's; then the
// game's own scene files on the game screen of a level with that board. A still board's sky and meshes
// are kept from one frame to the next, so the benchmarks that time drawing them move a bird a little
// every frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/HeadlessDriver.h"
#include "platform/core/Log.h"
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
#include "puzzle/Models.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int W = 1080, H = 2340;

MeshRenderer* mesh(Scene& s, GameObject* parent, const char* name, const char* shape, Vector3 size, Color c,
                   Vector3 pos, Vector3 euler = {}) {
    GameObject* o = s.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalEulerAngles(euler);
    auto* r = o->AddComponent<MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->materials = {{c, 2000}};
    return r;
}

std::unique_ptr<Scene> board() {
    registerPuzzleModels();
    auto s = std::make_unique<Scene>();
    GameObject* cam = s->createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 2, -12});
    cam->transform().setLocalEulerAngles({5, 0, 0});
    cam->AddComponent<Camera>();
    s->createObject("Sky")->AddComponent<SkyRenderer>()->cloudCover = 0.5f;
    s->createObject("Sun")->AddComponent<Light>();
    s->createObject("Sun")->transform().setLocalEulerAngles({50, -30, 0});

    const Color kinds[9] = {
        {0.9f, 0.62f, 0},  {0.34f, 0.71f, 0.91f}, {0, 0.62f, 0.45f}, {0.94f, 0.89f, 0.26f}, {0, 0.45f, 0.7f},
        {0.84f, 0.37f, 0}, {0.8f, 0.47f, 0.65f},  {1, 1, 1},         {0.13f, 0.13f, 0.13f}};
    int bird = 0;
    for (int side = -1; side <= 1; side += 2) {
        GameObject* tree = s->createObject("Tree");
        tree->transform().setPosition({float(side) * 3.2f, -6, 2});
        mesh(*s, tree, "Trunk", "trunk", {1.1f, 9, 1.1f}, {0.55f, 0.35f, 0.17f}, {});
        mesh(*s, tree, "Crown", "crown", {4, 3, 3}, {0.31f, 0.6f, 0.23f}, {0, 9.3f, 0});
        for (int i = 0; i < 5; ++i) {
            auto* br =
                mesh(*s, nullptr, "Branch", "branch", {3.2f, 0.28f, 0.28f}, {0.55f, 0.35f, 0.17f},
                     {float(side) * 3.0f, -4.5f + float(i) * 1.9f, 2}, {0, side < 0 ? 0.0f : 180.0f, 0});
            br->shapeParams = {{"leaves", 0}, {"twigs", 1}};
            for (int k = 0; k < 3 && bird < 27; ++k, ++bird) {
                auto* b = mesh(*s, &br->gameObject(), "Bird", "bird", {0.8f, 0.8f, 0.8f}, kinds[bird % 9],
                               {2.4f - float(k) * 0.9f, 0.15f, 0}, {0, -90, 0});
                b->shapeParams = {{"crest", float(bird % 3) * 0.1f}, {"tail", 0.3f + float(bird % 4) * 0.1f}};
            }
        }
    }
    return s;
}

// Moves the scene's first bird a hundredth of a unit to and fro, so that its meshes are drawn again.
std::function<void(int)> birdMoving(Scene& s) {
    Transform* bird = nullptr;
    for (MeshRenderer* r : s.FindObjectsOfType<MeshRenderer>())
        if (r->shape == "bird") {
            bird = &r->transform();
            break;
        }
    Vector3 at = bird ? bird->position() : Vector3{};
    return [bird, at](int i) {
        if (bird) bird->setPosition(at + Vector3{i % 2 ? 0.01f : 0.0f, 0, 0});
    };
}

// Panels, buttons and about 400 glyph quads, as the game screen draws.
void gameUi(Scene&, UiDrawList& out) {
    auto q = [&](float x, float y, float w, float h, uint8_t a) {
        UiVertex v[4] = {{x, y, 0, 1, 255, 255, 255, a},
                         {x + w, y, 1, 1, 255, 255, 255, a},
                         {x + w, y + h, 1, 0, 255, 255, 255, a},
                         {x, y + h, 0, 0, 255, 255, 255, a}};
        out.addQuad(v, 0);
    };
    q(0, H - 220, W, 220, 200);
    q(0, 0, W, 160, 200);
    for (int i = 0; i < 4; ++i) q(40 + float(i) * 260, 20, 220, 120, 255);
    for (int i = 0; i < 400; ++i) q(float(i % 40) * 26 + 10, float(H - 200 + (i / 40) * 18), 22, 30, 255);
}

void BM_RenderFrame(benchmark::State& state) {
    Screen::width = W;
    Screen::height = H;
    auto renderer = createOffscreenRenderer();
    auto scene = board();
    Scene probe;
    if (dynamic_cast<NullRenderer*>(renderer.get())) {
        state.SkipWithError(renderer->renderFrame(probe, 1, 1).c_str());
        return;
    }
    if (state.range(0)) scene->createObject("Night Bloom")->AddComponent<BloomVolume>();
    UiHook::set(gameUi);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Warm up: meshes and shaders go to the GPU once.
    renderer->renderFrame(*scene, W, H);
    renderer->readPixels(px, w, h);
    auto move = birdMoving(*scene);
    int i = 0;
    for (auto _ : state) {
        move(i++);
        Time::time += 1.0f / 30;
        renderer->renderFrame(*scene, W, H);
        // Reading back waits for the frame to finish.
        renderer->readPixels(px, w, h);
        benchmark::DoNotOptimize(px.data());
    }
    UiHook::set({});
}
BENCHMARK(BM_RenderFrame)
    ->ArgName("bloom")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Each pass alone, through scenes that hold only what the pass draws; "frames" renders and reads back.
void frames(benchmark::State& state, Scene& scene, const std::function<void(int)>& perFrame = {}) {
    Screen::width = W;
    Screen::height = H;
    static auto renderer = createOffscreenRenderer();
    Scene probe;
    if (dynamic_cast<NullRenderer*>(renderer.get())) {
        state.SkipWithError(renderer->renderFrame(probe, 1, 1).c_str());
        return;
    }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    renderer->renderFrame(scene, W, H);
    renderer->readPixels(px, w, h);
    int i = 0;
    for (auto _ : state) {
        if (perFrame) perFrame(i++);
        Time::time += 1.0f / 30;
        renderer->renderFrame(scene, W, H);
        renderer->readPixels(px, w, h);
        benchmark::DoNotOptimize(px.data());
    }
}

std::unique_ptr<Scene> cameraOnly() {
    auto s = std::make_unique<Scene>();
    GameObject* cam = s->createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 2, -12});
    cam->AddComponent<Camera>();
    return s;
}

// The sky, still (drawn from its texture) or with colours moving every frame (shaded a band a frame).
void BM_SkyPass(benchmark::State& state) {
    auto s = cameraOnly();
    auto* sky = s->createObject("Sky")->AddComponent<SkyRenderer>();
    sky->cloudCover = 0.5f;
    frames(state, *s, [&](int i) {
        if (state.range(0)) sky->topColor.b = 0.8f + 0.1f * float(i % 2);
    });
}
BENCHMARK(BM_SkyPass)
    ->ArgName("moving")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The sky with the camera turning every frame: each frame shades the whole sky.
void BM_SkyTurning(benchmark::State& state) {
    auto s = cameraOnly();
    s->createObject("Sky")->AddComponent<SkyRenderer>()->cloudCover = 0.5f;
    Transform& cam = s->FindObjectsOfType<Camera>().front()->transform();
    frames(state, *s, [&](int i) { cam.setLocalEulerAngles({float(i % 2), 0, 0}); });
}
BENCHMARK(BM_SkyTurning)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The board's meshes without sky or UI.
void BM_MeshPass(benchmark::State& state) {
    auto s = board();
    for (auto* sky : s->FindObjectsOfType<SkyRenderer>()) sky->gameObject().SetActive(false);
    frames(state, *s, birdMoving(*s));
}
BENCHMARK(BM_MeshPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A scene of a camera alone: the clear of the scaled scene, its stretch to the frame, the read-back. The
// background colour changes every frame, else an unchanged frame is not drawn at all.
void BM_CompositePass(benchmark::State& state) {
    auto s = cameraOnly();
    Camera* cam = s->FindObjectsOfType<Camera>()[0];
    frames(state, *s, [cam](int i) { cam->backgroundColor.b = i % 2 ? 0.5f : 0.6f; });
}
BENCHMARK(BM_CompositePass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_WeatherPass(benchmark::State& state) {
    auto s = cameraOnly();
    auto* sky = s->createObject("Sky")->AddComponent<SkyRenderer>();
    sky->rain = 1;
    sky->snow = 1;
    frames(state, *s);
}
BENCHMARK(BM_WeatherPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The bloom's strength changes every frame, else the glow over an unchanged scene is kept.
void BM_BloomPass(benchmark::State& state) {
    auto s = cameraOnly();
    auto* bloom = s->createObject("Bloom")->AddComponent<BloomVolume>();
    frames(state, *s, [bloom](int i) { bloom->intensity = i % 2 ? 0.8f : 0.81f; });
}
BENCHMARK(BM_BloomPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The game screen's UI alone, no camera. Every other frame has a quad more, so every frame draws it whole.
void BM_UiPass(benchmark::State& state) {
    Scene s;
    int frame = 0;
    UiHook::set([&frame](Scene& scene, UiDrawList& out) {
        gameUi(scene, out);
        if (frame % 2) {
            UiVertex v[4] = {{0, 0, 0, 1, 255, 255, 255, 255},
                             {1, 0, 1, 1, 255, 255, 255, 255},
                             {1, 1, 1, 0, 255, 255, 255, 255},
                             {0, 1, 0, 0, 255, 255, 255, 255}};
            out.addQuad(v, 0);
        }
    });
    frames(state, s, [&frame](int i) { frame = i; });
    UiHook::set({});
}
BENCHMARK(BM_UiPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One game session for every run of the benchmark: the benchmark library calls the function several
// times, and a scene's static event handlers outlive it.
struct GameScreen {
    GameSession session;
    std::string error;
    GameScreen() {
        namespace fs = std::filesystem;
        Log::setEcho(false);
        Options o;
        o.headless = true;
        o.width = W;
        o.height = H;
        o.seed = 3;
        o.dataDir = (fs::temp_directory_path() / ("bench_render_" + std::to_string(::getpid()))).string();
        // From level 30 on the board has ten branches and nine kinds of three birds.
        o.storeSets = {"userName=Ann", "userID=u1", "activeLevel=35"};
        error = session.start(o);
        if (error.empty())
            error = HeadlessDriver(session).runSteps(
                nlohmann::json::parse(
                    R"([{"frames": 10}, {"press": "HomeCanvas/Menu/StartButton"}, {"wait": 4}])"),
                "");
    }
    ~GameScreen() {
        std::error_code ec;
        std::filesystem::remove_all(session.options().dataDir, ec);
    }
};

// The game screen of a still board, as it waits for a tap; with `moving`, a bird moves every frame.
void gameScreen(benchmark::State& state, bool moving) {
    static auto renderer = createOffscreenRenderer();
    Scene probe;
    if (dynamic_cast<NullRenderer*>(renderer.get())) {
        state.SkipWithError(renderer->renderFrame(probe, 1, 1).c_str());
        return;
    }
    static GameScreen game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    renderer->renderFrame(game.session.scene(), W, H);
    std::function<void(int)> move = moving ? birdMoving(game.session.scene()) : [](int) {};
    int i = 0;
    for (auto _ : state) {
        move(i++);
        renderer->renderFrame(game.session.scene(), W, H);
        renderer->readPixels(px, w, h);
        benchmark::DoNotOptimize(px.data());
    }
}
void BM_GameScreen(benchmark::State& state) {
    gameScreen(state, false);
}
BENCHMARK(BM_GameScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_GameScreenBirdMoving(benchmark::State& state) {
    gameScreen(state, true);
}
BENCHMARK(BM_GameScreenBirdMoving)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
