/*
 * Sets up known conditions for the shell tests: SetUp() installs the store, a 540 by 1170 screen,
 * 30 frames per second and an empty main-thread queue, and TearDown() empties the queue and
 * unhooks the store. A test either adds its own objects with object() and label() or calls build()
 * for the whole home screen, then moves time on with run(). Store values that the creation step
 * reads must be set before build().
 */
#pragma once
// A small scene built in code on a virtual clock, with an in-memory store, for the shell's components.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Text.h"
#include "shell/main_manager.h"
#include "shell/popupMessage.h"

class ShellFixture : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30;

    void SetUp() override {
        engine::KeyValueStore::setInstance(&store);
        engine::Screen::width = 540;
        engine::Screen::height = 1170;
        engine::Application::targetFrameRate = 30;
        // The queue is static and outlives each test, so actions left by an earlier one are
        // dropped here without being run.
        while (main_manager::RunOnMainThread.tryPop()) {
        }
    }
    void TearDown() override {
        // Emptied while the scene and store still exist, since a queued lambda may refer to them.
        while (main_manager::RunOnMainThread.tryPop()) {
        }
        engine::KeyValueStore::setInstance(nullptr);
    }

    engine::GameObject* object(const std::string& name, engine::GameObject* parent = nullptr,
                               bool active = true) {
        engine::GameObject* o = scene.createObject(name, parent, "RectTransform");
        o->SetActive(active);
        return o;
    }
    engine::Text* label(const std::string& name, engine::GameObject* parent = nullptr) {
        return object(name, parent)->AddComponent<engine::Text>();
    }
    void run(float seconds, float dt = kFrame) {
        // The small tolerance keeps float rounding from adding a frame: 0.1 s is 3 frames of 1/30
        // s. A length between frames rounds up, so 0.15 s takes 5.
        for (float t = 0; t < seconds - 1e-4f; t += dt) scene.tick(dt);
    }

    engine::KeyValueStore store;
    engine::Scene scene;

    // The home screen's objects, then main_manager over them (its creation step runs at the end).
    void build() {
        // Creation steps wait for endBuild(), so main_manager starts with the references assigned
        // below already in place.
        scene.beginBuild();
        menuCanvas = object("HomeCanvas");
        menuCanvas->AddComponent<engine::CanvasScaler>();
        gameCanvas = object("GameCanvas", nullptr, false);
        hiddenScaler = gameCanvas->AddComponent<engine::CanvasScaler>();
        firstRun = object("FirstRunName", menuCanvas, false);
        menu = object("Menu", menuCanvas);
        ranked = object("RankedButton", menu);
        rankedLoading = object("RankedLoading", ranked);
        ranksLoading = object("RanksLoading", menu, false);
        feedLoading = object("GlobalThreeLoading", menu, false);
        latest = object("LatestGamesButton", menu, false);
        startText = label("StartLevelText", menu);
        rankedText = label("RankedLevelText", ranked);
        nameText = label("UsernameText", menu);
        engine::GameObject* messages = object("MessageCanvas");
        // Stays switched off: it is the template that floating messages are cloned from.
        engine::GameObject* tpl = object("PopupMessage", messages, false);
        auto* msg = tpl->AddComponent<popupMessage>();
        msg->desc = label("Desc", tpl);

        engine::GameObject* shell = object("Shell");
        mm = shell->AddComponent<main_manager>();
        mm->m_popupMessage = msg;
        mm->nameChangeFirstInitContainer = firstRun;
        mm->menuContainer = menu;
        mm->gameCanvas = gameCanvas;
        mm->menuCanvas = menuCanvas;
        mm->rankedButton = ranked;
        mm->rankedLoading = rankedLoading;
        mm->ranksLoading = ranksLoading;
        mm->globalThreeLoading = feedLoading;
        mm->latestGamesButton = latest;
        mm->startButtonLevelText = startText;
        mm->rankedButtonLevelText = rankedText;
        mm->usernameText = nameText;
        scene.endBuild();
    }
    // Set by build(), so they may be read only after it has run.
    engine::GameObject *menuCanvas, *gameCanvas, *firstRun, *menu, *ranked, *rankedLoading, *ranksLoading,
        *feedLoading, *latest;
    engine::CanvasScaler* hiddenScaler;
    engine::Text *startText, *rankedText, *nameText;
    main_manager* mm = nullptr;
};
