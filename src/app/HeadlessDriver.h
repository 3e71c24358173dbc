#pragma once
// The headless driver: runs the frame loop on a virtual clock and executes a script, a JSON array of
// steps such as {"wait": 1.5}, {"frames": 3}, {"dump": "out.json"}, {"expect": {...}}, {"store": {...}}.
// registerDriverSteps() adds every step, the app's other files' (tap, press, type, screenshot) too.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/FrameLoop.h"
#include "app/GameSession.h"

class HeadlessDriver;

// Every step of the scripts; called once from main() and the test programs.
void registerDriverSteps();
// The steps of the app's other files, added by registerDriverSteps().
void registerTapSteps();
void registerUiSteps();
void registerNetSteps();
void registerScreenshotStep();

struct DriverContext {
    GameSession& session;
    HeadlessDriver& driver;
    // Relative file names in steps resolve against the script's folder.
    std::string resolveFile(const std::string& name) const;
    // An object by path ("A/B#1") or id ("@12"); null when there is none.
    engine::GameObject* findObject(const nlohmann::json& ref) const;
    std::string scriptDir;
};

// The frame loop's headless source: input from the script's steps, a fixed frame time on the virtual
// clock, and no picture but the screenshots a step asks for.
class HeadlessDriver : private FrameSource {
  public:
    // A step handler returns "" on success or a message that stops the run.
    using Step = std::function<std::string(const nlohmann::json& arg, DriverContext& ctx)>;
    static void addStep(const std::string& name, Step step);

    explicit HeadlessDriver(GameSession& session);
    // Runs the script (or the frame count); returns the process exit status.
    int run();
    // Steps from a JSON array; "" or the first failure.
    std::string runSteps(const nlohmann::json& steps, const std::string& scriptDir);
    // One frame of the loop: input, steps, timers, sequences, delayed calls, destroys, render hooks.
    void frame();
    void frames(long n);

    // Input a step wants seen by the next frame (a press at a screen point, released in the frame after).
    // A release an earlier tap left for a later frame is played first, in a frame of its own.
    void queuePress(engine::Vector2 screenPoint);
    // Typing the next frame sees (engine::Input::typedText), with enter pressed after it when submit.
    void queueTyping(const std::string& text, bool submit);

  private:
    bool poll(FrameLoop& loop) override;
    void present(engine::Scene&) override {}

    GameSession& session_;
    FrameLoop loop_;
    bool pressQueued_ = false;
    engine::Vector2 press_{};
    std::string typed_;
    bool submitQueued_ = false;
};
