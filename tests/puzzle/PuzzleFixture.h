/*
 * Plays the real board from a test as a player would. loadBoard builds the scene from the asset
 * JSON and finds the game manager, start stores a level and presses the normal-game button, settle
 * ticks until the birds have landed, and the tap helpers turn world points into screen presses.
 * They depend on that order, because start, branch and allLanded go through gm, which is null
 * until loadBoard has run. Game time moves by the ticks a test asks for, and SetUp gives each test
 * the same random seed and screen size and an empty store.
 */
#pragma once
// A scene with the board of the game (its bird templates and the board scene file) on a virtual clock,
// and a temporary store. Shell objects are absent; the puzzle runs without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/store/KeyValueStore.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/Level.h"
#include "puzzle/Tree.h"
#include "puzzle/gameManager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/tapManager.h"

class PuzzleFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        namespace fs = std::filesystem;
        // The test name and process id keep test processes that run side by side from sharing a
        // store; leftovers under the same name are removed first.
        dataDir = fs::temp_directory_path() /
                  ("puzzle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        store.open(dataDir.string());
        engine::KeyValueStore::setInstance(&store);
        engine::Random::seed(7);
        engine::Screen::width = 540;
        engine::Screen::height = 1170;
        engine::Input::beginFrame();
    }
    void TearDown() override {
        // The scene goes while the store is still installed, so objects that use it on their way
        // out still find it. gm dangles from here on.
        scene.reset();
        engine::KeyValueStore::setInstance(nullptr);
        std::filesystem::remove_all(dataDir);
    }

    static nlohmann::json readJson(const std::filesystem::path& p) {
        std::ifstream in(p);
        return nlohmann::json::parse(in);
    }

    // Loads the game's bird templates and board file. The shell's screens are absent: the game manager's
    // references to them are dropped, and with `tutorial` a bare game canvas carries the puzzle's UI file.
    void loadBoard(bool tutorial = false) {
        namespace fs = std::filesystem;
        fs::path assets = GAME_ASSETS_DIR;
        std::vector<std::pair<std::string, nlohmann::json>> templates;
        for (auto& e : fs::directory_iterator(assets / "templates"))
            if (e.path().extension() == ".json")
                templates.emplace_back(e.path().stem().string(), readJson(e.path()));
        nlohmann::json board = readJson(assets / "scene" / "10-board.json");
        // References to screens this scene lacks are erased from the JSON before loading;
        // "tutorials" stays when the puzzle's UI file is loaded too.
        for (auto& o : board["objects"])
            if (o["name"] == "GameManager")
                for (auto& c : o["components"])
                    if (c["type"] == "gameManager")
                        for (const char* k :
                             {"timeText", "scoreText", "timerText", "leftBarBg", "rightBarBg", "tutorials"})
                            if (k != std::string("tutorials") || !tutorial) c.erase(k);
        std::vector<std::pair<std::string, nlohmann::json>> files{{"10-board.json", board}};
        if (tutorial) {
            files.emplace_back("20-canvas.json", nlohmann::json::parse(R"({"objects": [{"name": "GameCanvas",
                "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                "components": [{"type": "Canvas"}]}]})"));
            files.emplace_back("25-puzzle-ui.json", readJson(assets / "scene" / "25-puzzle-ui.json"));
        }
        // On a second call the new scene is constructed before the assignment destroys the old
        // one; a loop over cases can call scene.reset() first to keep the two apart.
        scene = std::make_unique<engine::Scene>();
        engine::SceneLoader loader(*scene);
        auto result = loader.load(templates, files);
        ASSERT_TRUE(result.ok()) << result.message();
        gm = gameManager::Instance();
        ASSERT_NE(gm, nullptr);
        tick();  // first-frame steps
    }

    void tick(float dt = kFrame) {
        scene->tick(dt);
        engine::Input::beginFrame();
    }
    void run(float seconds) {
        // The small tolerance keeps rounding in t from adding a frame: run(1) makes 30 ticks, not
        // 31.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) tick();
    }
    void start(int storedLevel) {
        store.SetInt("activeLevel", storedLevel);
        gm->OnNormalButton();
    }
    // Lets every bird reach its slot.
    void settle() {
        // 400 frames are a little over 13 seconds of game time, a limit that turns a bird that
        // never lands into a failure instead of an endless loop.
        for (int i = 0; i < 400 && !allLanded(); ++i) tick();
        ASSERT_TRUE(allLanded());
    }
    bool allLanded() const {
        // Destroyed birds and those released to freedom are skipped, since neither has a landing
        // to wait for.
        for (auto& b : gm->birds)
            if (b && !b->hasFreedom && b->activeState() != Bird::state::touchDown) return false;
        return true;
    }
    void tapAt(engine::Vector3 world) {
        engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        // The press is there for the tick made here, while the release is left for the next one,
        // so a tap costs one frame of game time.
        engine::Input::press({s.x, s.y});
        scene->tick(kFrame);
        engine::Input::beginFrame();
        engine::Input::release({s.x, s.y});
    }
    void tap(Bird* b) { tapAt(b->transform().position() + engine::Vector3{0, 1.1f, 0}); }
    // This point is in the branch's own space and follows its rotation and scale, whereas the
    // offset for a bird is in world units.
    void tap(Branch* br) { tapAt(br->transform().TransformPoint({1.0f, 0.2f, 0})); }

    Branch* branch(int index) const {
        for (auto& b : gm->allBranches)
            if (b && b->branchIndex == index) return b.get();
        return nullptr;
    }
    // Kinds front to back, "-" for a free slot.
    static std::string kinds(const Branch* br) {
        std::string out;
        // Slot 0 is the front, so two yellow birds at the back of three slots read
        // "-,yellow,yellow".
        for (auto& s : br->slots) {
            if (!out.empty()) out += ",";
            out += s->getActiveBird() ? s->getActiveBird()->m_name : "-";
        }
        return out;
    }

    std::filesystem::path dataDir;
    engine::KeyValueStore store;
    std::unique_ptr<engine::Scene> scene;
    gameManager* gm = nullptr;
};
