/*
 * Runs frames in a fixed order: poll input, measure the step, tick the scene, present it, then
 * wait out the frame. The clock has two modes, told apart by whether now_ is set; without it the
 * step is constant and there is no waiting. Input calls made during poll go to PointerEvents or to
 * Input's static fields, ahead of the tick.
 */
#include "app/FrameLoop.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Time.h"

FrameClock FrameClock::real(std::function<double()> nowSeconds, std::function<void(double)> sleepSeconds) {
    FrameClock c;
    c.now_ = std::move(nowSeconds);
    c.sleep_ = std::move(sleepSeconds);
    c.last_ = c.now_();
    c.frameStart_ = c.last_;
    return c;
}

FrameClock FrameClock::fixed(double dt) {
    FrameClock c;
    c.fixedStep_ = dt;
    return c;
}

void FrameClock::beginFrame() {
    if (now_) frameStart_ = now_();
}

double FrameClock::step() {
    if (!now_) return fixedStep_;
    double now = now_();
    double dt = std::clamp(now - last_, 0.0, kMaxStep);
    // Takes the full reading even when dt was clamped, so a 3 s stall yields one 0.1 s step and no
    // backlog.
    last_ = now;
    return dt;
}

void FrameClock::endFrame() {
    if (!now_) return;
    int fps =
        engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : kDefaultFrameRate;
    // At 50 fps a frame that took 12 ms sleeps for 8 ms.
    double left = 1.0 / fps - (now_() - frameStart_);
    if (left > 0) sleep_(left);
}

FrameLoop::FrameLoop(engine::Scene& scene, FrameSource& source, FrameClock clock)
    : scene_(scene), source_(source), clock_(std::move(clock)) {}

bool FrameLoop::frame() {
    clock_.beginFrame();
    pointer_.beginFrame();
    if (!source_.poll(*this)) return false;
    scene_.tick(float(clock_.step()));
    source_.present(scene_);
    clock_.endFrame();
    return true;
}

void FrameLoop::run() {
    while (frame()) {
    }
}

void FrameLoop::press(engine::Vector2 p) {
    pointer_.press(p);
}

void FrameLoop::move(engine::Vector2 p) {
    pointer_.move(p);
}

void FrameLoop::release(engine::Vector2 p) {
    pointer_.release(p);
}

void FrameLoop::type(const std::string& utf8) {
    engine::Input::typedText += utf8;
}

void FrameLoop::backspace() {
    ++engine::Input::backspaces;
}

void FrameLoop::submit() {
    engine::Input::submit = true;
}
