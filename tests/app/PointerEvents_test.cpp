// What the game sees, frame by frame, of pointer events that arrive between frames.
#include "app/PointerEvents.h"

#include <gtest/gtest.h>

#include "platform/core/Input.h"

using engine::Input;
using engine::Vector2;

namespace {

// One frame's events: 'p' press, 'm' move, 'r' release, each at x = its index in the whole script.
// A frame reads as "P" (pressed), "R" (released), "-" (neither), with "@x" for the pointer when held or
// just released.
std::vector<std::string> play(const std::vector<std::string>& frames, int extraFrames) {
    Input::beginFrame();
    Input::held = false;
    PointerEvents pointer;
    std::vector<std::string> seen;
    int index = 0;
    auto frame = [&](const std::string& events) {
        pointer.beginFrame();
        for (char c : events) {
            Vector2 at{float(index++), 0};
            if (c == 'p') pointer.press(at);
            if (c == 'm') pointer.move(at);
            if (c == 'r') pointer.release(at);
        }
        std::string s = Input::pressedThisFrame ? "P" : Input::releasedThisFrame ? "R" : "-";
        if (Input::held || Input::releasedThisFrame) s += "@" + std::to_string(int(Input::pointerPosition.x));
        seen.push_back(s);
    };
    for (const auto& f : frames) frame(f);
    for (int i = 0; i < extraFrames; ++i) frame("");
    return seen;
}

TEST(PointerEvents, EachPressAndReleaseGetsAFrameOfItsOwnInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> frames;
        int extraFrames;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"a tap spread over frames", {"p", "m", "r"}, 0, {"P@0", "-@1", "R@2"}},
        {"a tap within one frame", {"pr"}, 1, {"P@0", "R@1"}},
        {"two taps within one stalled frame", {"prpr"}, 3, {"P@0", "R@1", "P@2", "R@3"}},
        {"a drag within one frame ends where it was released", {"pmmr"}, 1, {"P@2", "R@3"}},
        {"moves after a queued release wait for it", {"prm"}, 1, {"P@0", "R@1"}},
        {"a release without its press changes nothing", {"r", "p", "r"}, 0, {"-", "P@1", "R@2"}},
        {"a tap queued behind another arrives one frame later",
         {"pr", "pr"},
         2,
         {"P@0", "R@1", "P@2", "R@3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(c.frames, c.extraFrames), c.seen);
    }
}

}  // namespace
