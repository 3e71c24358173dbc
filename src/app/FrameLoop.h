#pragma once
// The game's frame, the same for the desktop window and the headless driver: the front end's input is
// staged onto frames, the time step is taken, the scene ticks and is shown, and the frame-rate cap holds
// the pace. A front end says only where input, time and pixels come from.
#include <functional>
#include <string>

#include "app/PointerEvents.h"
#include "platform/core/Scene.h"
#include "platform/math/Vector.h"

class FrameLoop;

// Where a front end's frames get their length: a clock read once a frame and a way to wait on it.
class FrameClock {
  public:
    // A stall (a dragged window, a breakpoint) counts as this long at most, not as one giant step.
    static constexpr double kMaxStep = 0.1;
    // The frame-rate cap when the game asks for none.
    static constexpr int kDefaultFrameRate = 30;

    // The real clock: each step is the time since the previous frame, at most kMaxStep, and a frame
    // that ends early waits out the rest of 1/Application::targetFrameRate.
    static FrameClock real(std::function<double()> nowSeconds, std::function<void(double)> sleepSeconds);
    // The virtual clock: every frame is dt seconds long, and the next one follows at once.
    static FrameClock fixed(double dt);

  private:
    friend class FrameLoop;
    FrameClock() = default;
    void beginFrame();
    // The frame's step, read once its input is in.
    double step();
    // After the frame is shown.
    void endFrame();

    std::function<double()> now_;
    std::function<void(double)> sleep_;
    double fixedStep_ = 0;
    double last_ = 0;
    double frameStart_ = 0;
};

// What differs between the window and the driver.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    // Hands this frame's input to the loop (press, move, release, type...); false ends the loop before
    // the frame ticks.
    virtual bool poll(FrameLoop& loop) = 0;
    // Shows the frame just ticked.
    virtual void present(engine::Scene& scene) = 0;
};

class FrameLoop {
  public:
    FrameLoop(engine::Scene& scene, FrameSource& source, FrameClock clock);

    // One frame; false when the source ended the loop instead.
    bool frame();
    // Frames until the source ends the loop.
    void run();

    // The primary pointer, in screen pixels, as the source saw it while polling; each press and each
    // release gets a frame of its own (see PointerEvents).
    void press(engine::Vector2 p);
    void move(engine::Vector2 p);
    void release(engine::Vector2 p);
    // Whether pointer events wait for a later frame.
    bool pointerPending() const { return pointer_.pending(); }
    // Text for the focused input field, and its editing keys.
    void type(const std::string& utf8);
    void backspace();
    void submit();

  private:
    engine::Scene& scene_;
    FrameSource& source_;
    FrameClock clock_;
    PointerEvents pointer_;
};
