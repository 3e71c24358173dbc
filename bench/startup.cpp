// What the game does before its first frame: reading and parsing the scene and template files,
// building the scene from them, decoding the sounds it names, and making its socket client.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/net/SocketIoClient.h"
#include "platform/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using Documents = std::vector<std::pair<std::string, nlohmann::json>>;

std::vector<fs::path> jsonFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> sceneTexts() {
    std::vector<std::string> texts;
    for (const char* folder : {"templates", "scene"})
        for (auto& p : jsonFiles(fs::path(GAME_ASSETS_DIR) / folder)) {
            texts.push_back(readText(p));
        }
    return texts;
}

// The documents as the loader takes them: templates by name, scene files by file name.
std::pair<Documents, Documents> parsedDocuments() {
    Documents templates, scene;
    for (auto& p : jsonFiles(fs::path(GAME_ASSETS_DIR) / "templates")) {
        templates.emplace_back(p.stem().string(), *engine::parseJson(readText(p), nullptr, true));
    }
    for (auto& p : jsonFiles(fs::path(GAME_ASSETS_DIR) / "scene")) {
        scene.emplace_back(p.filename().string(), *engine::parseJson(readText(p), nullptr, true));
    }
    return {std::move(templates), std::move(scene)};
}

void BM_ParseSceneFiles(benchmark::State& state) {
    std::vector<std::string> texts = sceneTexts();
    if (texts.empty()) return state.SkipWithError("the scene files cannot be read");
    size_t bytes = 0;
    for (auto& t : texts) bytes += t.size();
    for (auto _ : state)
        for (auto& t : texts) benchmark::DoNotOptimize(engine::parseJson(t, nullptr, true));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ParseSceneFiles)->Unit(benchmark::kMillisecond);

// Objects, components and their fields from parsed documents, then the first activation.
void BM_BuildScene(benchmark::State& state) {
    engine::KeyValueStore store;  // in memory
    engine::KeyValueStore::setInstance(&store);
    auto [templates, scene] = parsedDocuments();
    for (auto _ : state) {
        auto s = std::make_unique<engine::Scene>();
        engine::SceneLoader loader(*s);
        if (!loader.load(templates, scene).ok()) return state.SkipWithError("the scene does not load");
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    engine::KeyValueStore::setInstance(nullptr);
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond);

// All of it from the files, with the loader's end (it frees the parsed files) timed when `untilFreed`.
void loadAssets(benchmark::State& state, bool untilFreed) {
    engine::KeyValueStore store;
    engine::KeyValueStore::setInstance(&store);
    for (auto _ : state) {
        engine::AudioClip::clearCache();
        auto s = std::make_unique<engine::Scene>();
        auto loader = std::make_unique<engine::SceneLoader>(*s);
        if (!loader->loadAssets(GAME_ASSETS_DIR).ok()) return state.SkipWithError("the scene does not load");
        if (untilFreed) loader.reset();
        state.PauseTiming();
        loader.reset();
        s.reset();
        state.ResumeTiming();
    }
    engine::KeyValueStore::setInstance(nullptr);
}

// As the game starts.
void BM_LoadAssets(benchmark::State& state) {
    loadAssets(state, true);
}
BENCHMARK(BM_LoadAssets)->Unit(benchmark::kMillisecond);

// As the game sees it: until loadAssets returns, with the parsed files still being freed elsewhere.
void BM_LoadAssetsUntilReturned(benchmark::State& state) {
    loadAssets(state, false);
}
BENCHMARK(BM_LoadAssetsUntilReturned)->Unit(benchmark::kMillisecond);

// The live feed's client as the first frame makes it, for a ws:// address (not connected).
void BM_MakeSocketClient(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::SocketIoClient("ws://127.0.0.1:9/"));
}
BENCHMARK(BM_MakeSocketClient)->Unit(benchmark::kMicrosecond);

void BM_DecodeSounds(benchmark::State& state) {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(GAME_SOUNDS_DIR))
        if (e.path().extension() == ".wav") files.push_back(e.path().string());
    if (files.empty()) return state.SkipWithError("no generated sounds");
    for (auto _ : state)
        for (auto& f : files) benchmark::DoNotOptimize(engine::AudioClip::LoadFile(f));
    state.counters["sounds"] = double(files.size());
}
BENCHMARK(BM_DecodeSounds)->Unit(benchmark::kMicrosecond);

}  // namespace
