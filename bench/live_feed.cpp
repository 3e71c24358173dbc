// One frame of the real game absorbing a burst of live-feed events from the socket: the reads, the
// feed updates and the rows rebuilt.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/KeyValueStore.h"
#include "ranked/RankManager.h"
#include "server/SocketManager.h"
#include "shell/main_manager.h"

namespace {

struct Game {
    engine::KeyValueStore store;  // in memory
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();

    Game() {
        engine::Log::setEcho(false);
        engine::KeyValueStore::setInstance(&store);
        store.SetString("userName", "Bench");
        store.SetString("userID", "bench");
        // No server: the first fetches fail at once and leave the feed to the benchmark.
        engine::Config::set("gameServerUrl", "http://127.0.0.1:1");
        engine::Config::set("socketUrl", "ws://127.0.0.1:1");
        engine::SceneLoader loader(*scene);
        if (!loader.loadAssets(GAME_ASSETS_DIR).ok()) std::abort();
        for (int i = 0; i < 5; ++i) scene->tick(1 / 30.0f);
        User u;
        u.Id = "old";
        u.Username = "Old";
        RankManager::Instance()->GlobalThreeItems = std::make_shared<std::vector<GlobalThreeItem>>(
            3, GlobalThreeItem(u, 3, 1, 2, engine::DateTime::UtcNow()));
    }
    ~Game() {
        engine::KeyValueStore::setInstance(nullptr);
        engine::Log::setEcho(true);
    }
};

void BM_FrameAbsorbingGameEnds(benchmark::State& state) {
    Game g;
    const int events = int(state.range(0));
    std::vector<std::string> payloads;
    for (int i = 0; i < events; ++i)
        payloads.push_back(
            R"([{"userID":{"_id":"e)" + std::to_string(i) + R"(","username":"E)" + std::to_string(i) +
            R"("},"rank":1,"totalPlayers":2,"level":4,"end_date":"2026-12-27T10:00:00.000Z"}])");
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& p : payloads) SocketManager::HandleGameEnd(p);
        state.ResumeTiming();
        g.scene->tick(1 / 30.0f);
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_FrameAbsorbingGameEnds)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
