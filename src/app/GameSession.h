#pragma once
// Everything a run of the game sets up before its first frame, shared by the window and the driver:
// settings, data directory, log file, store, random seed, screen size, and the loaded scene.
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/store/KeyValueStore.h"

class GameSession {
  public:
    GameSession() = default;
    ~GameSession();
    // An error message, or "" once the scene is loaded and active.
    std::string start(const Options& options);
    engine::Scene& scene() { return *scene_; }
    engine::KeyValueStore& store() { return store_; }
    const Options& options() const { return options_; }
    // Application quit: runs the quit steps once.
    void quit();

    // Writes KEY=VALUE into the store: whole numbers as integers, anything else as text.
    static void storeAssignment(engine::KeyValueStore& store, const std::string& key,
                                const std::string& value);

  private:
    Options options_;
    engine::KeyValueStore store_;
    // Kept while it frees the parsed scene files in the background; ends after the scene.
    std::unique_ptr<engine::SceneLoader> loader_;
    std::unique_ptr<engine::Scene> scene_;
    bool quitDone_ = false;
};

// The default data directory: $XDG_DATA_HOME/branchbirds or ~/.local/share/branchbirds.
std::string defaultDataDir();
