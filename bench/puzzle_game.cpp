// Level generation at three board sizes, and one headless frame with every bird of the largest level
// in the air.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "puzzle/Bird.h"
#include "puzzle/gameManager.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

// The board on its own: templates and the board file, without the shell's screens.
struct Board {
    engine::KeyValueStore store;  // in memory
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    gameManager* gm = nullptr;

    Board() {
        engine::KeyValueStore::setInstance(&store);
        engine::Random::seed(1);
        fs::path assets = GAME_ASSETS_DIR;
        std::vector<std::pair<std::string, nlohmann::json>> templates;
        for (auto& e : fs::directory_iterator(assets / "templates"))
            if (e.path().extension() == ".json")
                templates.emplace_back(e.path().stem().string(), readJson(e.path()));
        nlohmann::json board = readJson(assets / "scene" / "10-board.json");
        for (auto& o : board["objects"])
            if (o["name"] == "GameManager")
                for (auto& c : o["components"])
                    if (c["type"] == "gameManager")
                        for (const char* k :
                             {"timeText", "scoreText", "timerText", "leftBarBg", "rightBarBg", "tutorials"})
                            c.erase(k);
        engine::SceneLoader loader(*scene);
        loader.load(templates, {{"10-board.json", board}});
        gm = gameManager::Instance();
        scene->tick(1 / 30.0f);
    }
    ~Board() { engine::KeyValueStore::setInstance(nullptr); }
};

void BM_GenerateLevel(benchmark::State& state) {
    Board b;
    b.store.SetInt("activeLevel", int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        b.gm->ClearLevel();
        b.scene->tick(1 / 30.0f);
        state.ResumeTiming();
        b.gm->OnNormalButton();
    }
    state.counters["birds"] = double(b.gm->birds.size());
}
BENCHMARK(BM_GenerateLevel)->Arg(3)->Arg(15)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_Frame27BirdsInFlight(benchmark::State& state) {
    Board b;
    b.store.SetInt("activeLevel", 30);
    b.gm->OnNormalButton();
    // Slow enough never to arrive, turning on every frame like any flight after the first landing.
    for (auto& bird : b.gm->birds) {
        bird->speed = 1e-3f;
        bird->initialPlaced = true;
    }
    for (auto _ : state) b.scene->tick(1 / 30.0f);
    state.counters["birds"] = double(b.gm->birds.size());
}
BENCHMARK(BM_Frame27BirdsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
