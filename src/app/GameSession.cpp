/*
 * Brings a run of the game up in a fixed order and takes it down again. start() goes from settings
 * to data directory, log, store, random seed and screen size before it loads the scene, and
 * returns the first problem as text. quit() ends the scene and then waits briefly for the network.
 * The store is also reachable through a global pointer and a state dump section, both withdrawn by
 * the destructor.
 */
#include "app/GameSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Config.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/Random.h"
#include "platform/core/StateDump.h"
#include "platform/core/Time.h"
#include "platform/net/HttpClient.h"
#include "puzzle/Models.h"

namespace fs = std::filesystem;

namespace {
// Quitting waits this long at most for requests still in flight (a ranked game given up on quitting
// must reach the server), so a server that never answers cannot hold the exit.
constexpr auto kQuitRequestsGrace = std::chrono::seconds(2);
// How long each wait for network activity lasts before the grace period is looked at again.
constexpr int kQuitPollMs = 20;
}  // namespace

// An empty variable counts as unset; with neither set, the data goes under the system's temporary
// folder.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "branchbirds").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/share/branchbirds").string();
    return (fs::temp_directory_path() / "branchbirds").string();
}

// The dump section and the global pointer refer to this session, so they go before its members do.
// The members are destroyed after this body, scene_ before store_.
GameSession::~GameSession() {
    engine::StateDump::removeSection("store");
    engine::KeyValueStore::setInstance(nullptr);
}

void GameSession::storeAssignment(engine::KeyValueStore& store, const std::string& key,
                                  const std::string& value) {
    char* end = nullptr;
    errno = 0;
    // Only a value that is a number from end to end and fits 32 bits becomes an integer: "12"
    // does, while "12a", "3000000000" and an empty value stay text.
    long long n = std::strtoll(value.c_str(), &end, 10);
    if (!value.empty() && end && *end == '\0' && errno == 0 && n >= INT32_MIN && n <= INT32_MAX)
        store.SetInt(key, int(n));
    else
        store.SetString(key, value);
}

std::string GameSession::start(const Options& o) {
    options_ = o;
    if (!o.assetsDir.empty()) engine::Config::setAssetsDir(o.assetsDir);
    std::string assets = engine::Config::assetsDir();
    if (auto err = engine::Config::loadFile((fs::path(assets) / "config.json").string()); !err.empty())
        return "settings: " + err;
    // Applied after the file and before the --set overrides.
    engine::Config::applyEnvironment();
    for (auto& s : o.configSets)
        if (auto err = engine::Config::applyOverride(s); !err.empty()) return "--set: " + err;

    std::string dir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    if (!engine::createPrivateDirectory(dir, ec))
        return "cannot create the data directory " + dir + ": " + ec.message();
    engine::Config::setDataDir(dir);
    engine::Log::openFile((fs::path(dir) / "game.log").string());

    store_.open(dir);
    engine::KeyValueStore::setInstance(&store_);
    for (auto& s : o.storeSets) {
        // Splits at the first '=', so A=B=C writes B=C under A; parseOptions() has already refused
        // entries without one.
        auto eq = s.find('=');
        storeAssignment(store_, s.substr(0, eq), s.substr(eq + 1));
    }
    if (!o.storeSets.empty()) store_.Save();
    engine::StateDump::addSection("store", [this] { return store_.toJson(); });

    // A seed of 0 counts as given: the optional is tested, not its value.
    if (o.seed)
        engine::Random::seed(*o.seed);
    else
        engine::Random::seedFromSystem();
    engine::Screen::width = o.width;
    engine::Screen::height = o.height;
    engine::Application::isHeadless = o.headless;

    registerPuzzleModels();
    scene_ = std::make_unique<engine::Scene>();
    loader_ = std::make_unique<engine::SceneLoader>(*scene_);
    auto result = loader_->loadAssets(assets);
    if (!result.ok()) return "the scene could not be loaded:\n" + result.message();
    return "";
}

void GameSession::quit() {
    if (quitDone_ || !scene_) return;
    // Set before the scene's quit, so a call made from inside it returns at once.
    quitDone_ = true;
    scene_->quit();
    // Give fire-and-forget requests a last frame to go out, and a bounded moment to reach the server.
    engine::Input::beginFrame();
    scene_->tick(0);
    auto& http = engine::HttpClient::instance();
    auto until = std::chrono::steady_clock::now() + kQuitRequestsGrace;
    while (http.inFlight() > 0 && std::chrono::steady_clock::now() < until) http.waitForActivity(kQuitPollMs);
}
