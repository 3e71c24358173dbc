// The frame loop shared by the window and the driver: what the game sees of a frame's input, how long
// its steps are on either clock, and how the real clock is paced.
#include "app/FrameLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Time.h"

using engine::Input;
using engine::Vector2;

namespace {

// What the game saw of a frame, taken when it is shown (after the tick, before the next frame's input).
struct Seen {
    // One flag set per frame, defaulting to no input, so a frame where nothing happens compares
    // equal to false everywhere.
    bool pressed = false, held = false, released = false;
    Vector2 at{};
    std::string text;
    int backspaces = 0;
    bool submit = false;
    double step = 0;
};

// A source whose input for each frame is a list of calls on the loop, and which records every frame.
class ScriptedSource : public FrameSource {
  public:
    using Call = std::function<void(FrameLoop&)>;
    std::vector<std::vector<Call>> frames;
    std::vector<Seen> seen;
    // Index of the next scripted frame. It grows after a frame's calls have run, so it also equals
    // the number of polls that returned true.
    size_t polled = 0;
    // Seconds each poll and each present take on the test's clock, if it has one.
    double* clock = nullptr;
    double pollTime = 0, presentTime = 0;

    // The clock moves before the end check, so the poll that ends the loop takes time too. The
    // calls of one script entry all reach the loop in order within a single poll, which is how a
    // test puts a press and its release into the same frame.
    bool poll(FrameLoop& loop) override {
        if (clock) *clock += pollTime;
        if (polled >= frames.size()) return false;
        for (auto& call : frames[polled]) call(loop);
        ++polled;
        return true;
    }
    // Copies the input out of the static Input fields, because the next frame overwrites them. The
    // values are listed in the order of Seen's members, so the two must change together. Present
    // time is added after recording and counts as work that the real clock's pacing has to
    // subtract.
    void present(engine::Scene&) override {
        seen.push_back({Input::pressedThisFrame, Input::held, Input::releasedThisFrame,
                        Input::pointerPosition, Input::typedText, Input::backspaces, Input::submit,
                        double(engine::Time::unscaledDeltaTime)});
        if (clock) *clock += presentTime;
    }
};

// Input and targetFrameRate are static and outlive a test, so the fixture resets the input before
// each test and sets the frame rate back to 30 afterwards.
struct FrameLoopTest : ::testing::Test {
    engine::Scene scene;
    // Also called by hand between table cases. beginFrame is followed by explicit resets of the
    // held state and pointer position, which carry over from frame to frame.
    void SetUp() override {
        Input::beginFrame();
        Input::held = false;
        Input::pointerPosition = {};
    }
    void TearDown() override { engine::Application::targetFrameRate = 30; }
};

constexpr float kDt = 0.02f;
const Vector2 A{10, 20}, B{30, 40}, C{50, 60};

// These helpers capture the point by value, so the returned call can be stored in a script and run
// later.
auto press(Vector2 p) {
    return [p](FrameLoop& l) { l.press(p); };
}
auto release(Vector2 p) {
    return [p](FrameLoop& l) { l.release(p); };
}
auto move(Vector2 p) {
    return [p](FrameLoop& l) { l.move(p); };
}

}  // namespace

// At most one press or release becomes visible per frame; what follows in the same frame waits.
// With press(A), release(A) in frame 1, the game sees pressed and held at A, then in frame 2
// released at A, then nothing in frame 3. Empty script entries give waiting events a frame to
// appear in.
TEST_F(FrameLoopTest, PointerInputIsStagedOntoFramesTheGameCanSee) {
    struct Case {
        const char* name;
        std::vector<std::vector<ScriptedSource::Call>> frames;
        // pressed, held, released and where, per frame
        std::vector<std::tuple<bool, bool, bool, Vector2>> want;
    };
    Case cases[] = {
        {"a press and its release in one frame are seen over two",
         {{press(A), release(A)}, {}, {}},
         {{true, true, false, A}, {false, false, true, A}, {false, false, false, A}}},
        {"a release in a later frame is seen at once",
         {{press(A)}, {move(B)}, {release(C)}},
         {{true, true, false, A}, {false, true, false, B}, {false, false, true, C}}},
        {"moves after a staged release wait for it, and the release keeps its point",
         {{press(A), release(B), move(C)}, {move(C)}},
         {{true, true, false, A}, {false, false, true, B}}},
        {"a tap right after a tap: each press and release gets its own frame",
         {{press(A), release(A)}, {press(B), release(B)}, {}, {}},
         {{true, true, false, A}, {false, false, true, A}, {true, true, false, B}, {false, false, true, B}}},
        {"a release or move with nothing held is no input",
         {{release(A), move(B)}, {}},
         {{false, false, false, Vector2{}}, {false, false, false, Vector2{}}}},
        {"a second press within the frame waits for the first one's release",
         {{press(A), release(A), press(B)}, {}, {}},
         {{true, true, false, A}, {false, false, true, A}, {true, true, false, B}}},
    };
    for (auto& c : cases) {
        // Needed because the cases share the static input. The tap-after-tap case leaves the
        // pointer at B, and without the reset the next case, which expects the pointer at zero
        // with no input, would see (30, 40).
        SetUp();
        ScriptedSource source;
        source.frames = c.frames;
        FrameLoop loop(scene, source, FrameClock::fixed(kDt));
        loop.run();
        // A fatal check, since the loop below indexes both lists by the same i. It also proves one
        // present for each scripted frame.
        ASSERT_EQ(source.seen.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) {
            auto [pressed, held, released, at] = c.want[i];
            const Seen& s = source.seen[i];
            EXPECT_EQ(s.pressed, pressed) << c.name << ", frame " << i + 1;
            EXPECT_EQ(s.held, held) << c.name << ", frame " << i + 1;
            EXPECT_EQ(s.released, released) << c.name << ", frame " << i + 1;
            EXPECT_EQ(s.at.x, at.x) << c.name << ", frame " << i + 1;
            EXPECT_EQ(s.at.y, at.y) << c.name << ", frame " << i + 1;
        }
    }
}

// Text from several type calls in one frame is joined, "gr" and "ü" giving "grü". Backspaces are
// counted beside the text and do not edit it, so the text stays whole while the count is 2. The
// empty second frame shows that all three are cleared.
TEST_F(FrameLoopTest, TypingIsSeenByItsFrameOnly) {
    ScriptedSource source;
    source.frames = {{[](FrameLoop& l) {
                         l.type("gr");
                         l.type("ü");
                         l.backspace();
                         l.backspace();
                         l.submit();
                     }},
                     {}};
    FrameLoop loop(scene, source, FrameClock::fixed(kDt));
    loop.run();
    ASSERT_EQ(source.seen.size(), 2u);
    EXPECT_EQ(source.seen[0].text, "grü");
    EXPECT_EQ(source.seen[0].backspaces, 2);
    EXPECT_TRUE(source.seen[0].submit);
    EXPECT_EQ(source.seen[1].text, "");
    EXPECT_EQ(source.seen[1].backspaces, 0);
    EXPECT_FALSE(source.seen[1].submit);
}

// Frames one and two poll successfully; the third poll finds the script used up, so frame()
// returns false without a tick or a present. frameCount is static and keeps running across tests,
// hence the difference from a saved value.
TEST_F(FrameLoopTest, ASourceThatStopsEndsTheLoopBeforeTheFrameTicks) {
    ScriptedSource source;
    source.frames = {{}, {}};
    FrameLoop loop(scene, source, FrameClock::fixed(kDt));
    long before = engine::Time::frameCount;
    EXPECT_TRUE(loop.frame());
    EXPECT_TRUE(loop.frame());
    EXPECT_FALSE(loop.frame());
    EXPECT_EQ(engine::Time::frameCount - before, 2);
    EXPECT_EQ(source.seen.size(), 2u);
}

// The 0.5 and 1.0 steps are longer than the tenth of a second at which the real clock caps a step,
// so they show that the fixed clock has no such cap. Both sides are compared as float, the
// precision a double such as 1.0 / 30 cannot keep exactly.
TEST_F(FrameLoopTest, TheVirtualClockStepsByItsFrameTimeAtAnyLength) {
    for (double dt : {0.001, 1.0 / 30, 0.5, 1.0}) {
        ScriptedSource source;
        source.frames = {{}, {}};
        FrameLoop loop(scene, source, FrameClock::fixed(dt));
        loop.run();
        ASSERT_EQ(source.seen.size(), 2u);
        for (const Seen& s : source.seen) EXPECT_FLOAT_EQ(float(s.step), float(dt)) << dt;
    }
}

// The step runs from the loop's construction to the end of the first poll, and the sleep is the
// frame budget less poll and present time. At 30 frames a second: step 0.004, sleep 0.0333 -
// (0.004 + 0.006) = 0.0233. The slow frame uses 0.06 of its 0.0333 seconds and has nothing left to
// wait.
TEST_F(FrameLoopTest, TheRealClockCapsStallsAndWaitsOutTheFrameBudget) {
    struct Case {
        const char* name;
        int targetFrameRate;
        double idleBefore, pollTime, presentTime;
        double wantStep, wantSleep;
    };
    Case cases[] = {
        {"a quick frame waits for the rest of 1/30 s", 30, 0, 0.004, 0.006, 0.004, 1.0 / 30 - 0.01},
        {"the game's own cap", 60, 0, 0.004, 0.006, 0.004, 1.0 / 60 - 0.01},
        {"no cap set means 30 frames a second", 0, 0, 0.004, 0.006, 0.004, 1.0 / 30 - 0.01},
        {"a slow frame does not wait", 30, 0, 0.01, 0.05, 0.01, 0},
        {"a stall counts as a tenth of a second", 30, 5, 0.004, 0.006, FrameClock::kMaxStep, 1.0 / 30 - 0.01},
    };
    for (auto& c : cases) {
        engine::Application::targetFrameRate = c.targetFrameRate;
        // Starting away from zero exposes a step measured from zero: it would come out capped at a
        // tenth of a second instead of 0.004.
        double now = 100;
        std::vector<double> sleeps;
        ScriptedSource source;
        source.clock = &now;
        source.pollTime = c.pollTime;
        source.presentTime = c.presentTime;
        source.frames = {{}};
        // Time is simulated: the clock reads now, and the sleep function records its argument and
        // moves now forward, so the test takes no real waiting time.
        FrameLoop loop(scene, source,
                       FrameClock::real([&] { return now; },
                                        [&](double s) {
                                            sleeps.push_back(s);
                                            now += s;
                                        }));
        // Must come after the loop is built, so that the idle time falls inside the first step.
        // With 5 seconds idle the raw step is 5.004 and gets capped, yet the expected sleep is
        // unchanged, because idle time before the frame does not use up its budget.
        now += c.idleBefore;
        ASSERT_TRUE(loop.frame()) << c.name;
        ASSERT_EQ(source.seen.size(), 1u) << c.name;
        EXPECT_NEAR(source.seen[0].step, c.wantStep, 1e-6) << c.name;
        // Zero means the sleep function is not called at all, not that it is called with zero.
        if (c.wantSleep == 0) {
            EXPECT_TRUE(sleeps.empty()) << c.name;
        } else {
            ASSERT_EQ(sleeps.size(), 1u) << c.name;
            EXPECT_NEAR(sleeps[0], c.wantSleep, 1e-9) << c.name;
        }
    }
}

TEST_F(FrameLoopTest, FramesOnTheRealClockFollowTheCapOnceRunning) {
    // The step is measured from one frame's input to the next, so a paced frame is as long as the cap
    // allows, however the frame's work falls between input and picture.
    engine::Application::targetFrameRate = 30;
    double now = 0;
    ScriptedSource source;
    source.clock = &now;
    source.pollTime = 0.003;
    source.presentTime = 0.012;
    source.frames = {{}, {}, {}, {}};
    FrameLoop loop(scene, source, FrameClock::real([&] { return now; }, [&](double s) { now += s; }));
    loop.run();
    ASSERT_EQ(source.seen.size(), 4u);
    // Starts at 1 because the first step covers just the first poll, 0.003. After that, polling
    // ends at 0.003, presenting at 0.015, the sleep runs to 0.0333 and the next poll ends at
    // 0.0363, one thirtieth after the last.
    for (size_t i = 1; i < source.seen.size(); ++i) EXPECT_NEAR(source.seen[i].step, 1.0 / 30, 1e-6) << i;
}
