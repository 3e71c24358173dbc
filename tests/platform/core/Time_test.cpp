/*
 * Drives timers, coroutine sequences, events and the action queue, and checks what ran and in
 * which frame. The fixture ticks a scene by hand with a fixed frame time, and the Ticker component
 * records its calls in vectors that the tests read afterwards. Game time moves only with those
 * ticks, so nothing here sleeps. The event and queue tests need no scene and use real threads.
 */
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/ActionQueue.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using namespace engine;

namespace {
// Collects times or frame numbers in ticks and progress notes in steps. The timer methods are
// reached by the names given in fields, the sequences are started directly by the tests.
class Ticker : public Component {
    ENGINE_COMPONENT(Ticker)
  public:
    std::vector<float> ticks;
    std::vector<std::string> steps;
    std::any seen;
    void fields(FieldVisitor& v) override {
        v.method("tick", [this] { ticks.push_back(Time::time); });
        v.method("selfCancel", [this] {
            ticks.push_back(Time::time);
            CancelInvoke("selfCancel");
        });
    }
    Sequence delayed() {
        steps.push_back("begin");
        co_await WaitForSeconds(1.0f);
        steps.push_back("after 1s");
        co_await NextFrame();
        steps.push_back("next frame");
        co_await WaitForSecondsRealtime(0.5f);
        steps.push_back("after 0.5s unscaled");
    }
    // Each wait begins in the frame in which the previous one ended, so any lateness would add up
    // over the count.
    Sequence frameWaits(int count, float wait) {
        for (int i = 0; i < count; ++i) {
            co_await WaitForSeconds(wait);
            ticks.push_back(float(Time::frameCount));
        }
    }
    Sequence producer() {
        co_yield std::string("first");
        co_await NextFrame();
        co_yield 42;
    }
    Sequence parent() {
        steps.push_back("parent begin");
        co_await producer();
        steps.push_back("parent end");
    }
    // Takes the completion by value, so the coroutine keeps its own copy while it waits; setting
    // another copy still resumes it.
    Sequence waitFor(Completion<int> c) {
        int v = co_await c;
        steps.push_back("got " + std::to_string(v));
    }
};
}  // namespace

class TimeTest : public ::testing::Test {
  protected:
    Scene scene;
    // Initialised from scene, so it has to stay declared after it.
    Ticker* t = scene.createObject("T")->AddComponent<Ticker>();
    void run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) scene.tick(dt);
    }
};

// At 0.1 s a frame the checks fall after 0.1, 1.1 and 2.1 s, which makes one, two and three ticks
// with a delay of 0 and a period of 1.
TEST_F(TimeTest, ZeroDelayTimerTicksInTheSameFramesTimerPassThenEveryPeriod) {
    t->InvokeRepeating("tick", 0, 1);
    run(1);
    ASSERT_EQ(t->ticks.size(), 1u);
    run(10);
    EXPECT_EQ(t->ticks.size(), 2u);
    run(10);
    EXPECT_EQ(t->ticks.size(), 3u);
}

TEST_F(TimeTest, RepeatingAgainReplacesAndCancelStops) {
    t->InvokeRepeating("tick", 0, 1);
    t->InvokeRepeating("tick", 0, 1);
    run(1);
    EXPECT_EQ(t->ticks.size(), 1u);  // one timer, not two
    EXPECT_TRUE(t->IsInvoking("tick"));
    t->CancelInvoke("tick");
    run(30);
    EXPECT_EQ(t->ticks.size(), 1u);
    t->InvokeRepeating("selfCancel", 0.5f, 1);
    // Three seconds would hold calls at 0.5, 1.5 and 2.5 s; cancelling from inside the first
    // leaves one, on top of the earlier tick.
    run(30);
    EXPECT_EQ(t->ticks.size(), 2u);
}

TEST_F(TimeTest, TimersFollowTimeScaleAndRunWhileSwitchedOff) {
    t->InvokeRepeating("tick", 1, 1);
    Time::timeScale = 0;
    run(50);
    EXPECT_TRUE(t->ticks.empty());
    Time::timeScale = 1;
    t->gameObject().SetActive(false);
    // Eleven frames make 1.1 s, enough for the one second delay and short of a second tick.
    run(11);
    EXPECT_EQ(t->ticks.size(), 1u);
    scene.Destroy(&t->gameObject());
    run(30);
    EXPECT_EQ(scene.scheduler().timerCount(), 0);
}

TEST_F(TimeTest, SequencesWaitOnGameTimeFramesAndUnscaledTime) {
    t->StartCoroutine(t->delayed());
    EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
    run(9);
    EXPECT_EQ(t->steps.size(), 1u);
    run(1);
    EXPECT_EQ(t->steps.back(), "after 1s");
    run(1);
    EXPECT_EQ(t->steps.back(), "next frame");
    // With game time stopped, five frames of 0.1 s still add up to the 0.5 s that the unscaled
    // wait asks for. The scale is a static value, so it is set back at the end.
    Time::timeScale = 0;
    run(5);
    EXPECT_EQ(t->steps.back(), "after 0.5s unscaled");
    Time::timeScale = 1;
}

TEST_F(TimeTest, WaitsOfOneFrameOnAFixedFrameTimeEndEveryFrame) {
    // Float clocks lose a frame now and then on 1/30 s steps; the waits use the exact clock.
    const float dt = 1.0f / 30;
    // Starting in frame 7 moves the clock off zero. The first one-frame wait then ends in frame 8
    // and the last in frame 307.
    run(7, dt);
    t->StartCoroutine(t->frameWaits(300, dt));
    run(300, dt);
    ASSERT_EQ(t->ticks.size(), 300u);
    for (size_t i = 0; i < t->ticks.size(); ++i) EXPECT_EQ(t->ticks[i], float(8 + i)) << "wait " << i;
}

TEST_F(TimeTest, SequenceEndsWhenItsObjectIsSwitchedOff) {
    t->StartCoroutine(t->delayed());
    // Switching off ends the sequence for good: the object is on again in the next line, yet no
    // later step is noted.
    t->gameObject().SetActive(false);
    t->gameObject().SetActive(true);
    run(30);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));
    EXPECT_EQ(scene.scheduler().sequenceCount(), 0);
    t->gameObject().SetActive(false);
    auto h = t->StartCoroutine(t->delayed());  // refused on a switched-off object
    EXPECT_TRUE(h.done());
}

TEST_F(TimeTest, RunnerKeepsTheLastProducedValueAndNestedSequencesAreAwaited) {
    auto h = t->StartCoroutine(t->producer());
    EXPECT_EQ(std::any_cast<std::string>(h.lastValue()), "first");
    // One frame is enough: a yield records its value without waiting, so the sequence runs through
    // 42 to its end.
    run(1);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(std::any_cast<int>(h.lastValue()), 42);

    t->StartCoroutine(t->parent());
    EXPECT_EQ(t->steps, (std::vector<std::string>{"parent begin"}));
    run(3);
    EXPECT_EQ(t->steps.back(), "parent end");
}

TEST_F(TimeTest, ExternalCompletionResumesTheSequence) {
    Completion<int> c;
    t->StartCoroutine(t->waitFor(c));
    run(3);
    EXPECT_TRUE(t->steps.empty());
    // The thread is joined before the next frame, so the value is certain to be there when the
    // scene ticks.
    std::thread([c] { c.set(5); }).join();
    run(1);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"got 5"}));
}

TEST(Events, RaisedInOrderOfAddingAndChangesDuringARaiseApplyNextTime) {
    Event<int> e;
    std::vector<std::string> calls;
    e.raise(1);  // no handler: nothing happens
    // Zero stands for no handle here, so the first handler removes nothing until a real handle is
    // stored.
    EventHandle second = 0;
    e.add([&](int v) {
        calls.push_back("a" + std::to_string(v));
        if (second) e.remove(second);
        e.add([&](int w) { calls.push_back("late" + std::to_string(w)); });
    });
    second = e.add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    // The first handler removes b and adds a late handler during this raise, yet b still runs and
    // the late one does not. In the raise of 2 below, the late handler from this round runs and
    // the one added then has to wait.
    e.raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    calls.clear();
    second = 0;
    e.raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "late2"}));
}

TEST(Events, AddAndRemoveFromManyThreads) {
    Event<> e;
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k) {
                auto id = e.add([&] { ++count; });
                e.raise();
                e.remove(id);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(e.handlerCount(), 0u);
    // 8 threads raise 200 times each, and a raise always meets at least the thread's own handler.
    // Handlers of other threads may be hit as well, so 1600 is a lower bound.
    EXPECT_GE(count.load(), 1600);
}

TEST(Events, ActionQueueIsFifoAcrossThreads) {
    ActionQueue q;
    std::vector<int> order;
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i) q.push([&order, i] { order.push_back(i); });
    });
    // Joining first means that order is touched by this thread alone when the actions run.
    producer.join();
    while (auto a = q.tryPop()) (*a)();
    ASSERT_EQ(order.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[size_t(i)], i);
}
