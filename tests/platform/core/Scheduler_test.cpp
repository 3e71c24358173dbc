/*
 * Runs small scenes frame by frame and compares a written record of callbacks with the expected
 * order. Actors, systems and delayed calls append to one shared journal, and an actor's entries
 * carry the frame number, so both order and timing are checked. A hook stored in an actor under an
 * entry's name runs right after that entry is written, which lets a test cancel, add or destroy
 * things while the scheduler is in the middle of a pass. Table cases go through runCases, which
 * gives each a new scene and four frames.
 */
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {
using Journal = std::vector<std::string>;
// Shared by all actors and lambdas here, so it has to be emptied before each test and each table
// case.
Journal journal;

// Notes "<label>.<what>@<frame>" for its timers, sequence steps and destroy step, then runs what the
// test asked for at that point.
class Actor : public Component {
    ENGINE_COMPONENT(Actor)
  public:
    std::string label = "a";
    bool noteUpdates = false;
    // Hooks keyed by the entry name without label or frame. A hook stays and runs at each such
    // entry until it is erased.
    std::map<std::string, std::function<void()>> then;

    void fields(FieldVisitor& v) override {
        for (const char* m : {"tick", "other"}) v.method(m, [this, m] { note(m); });
    }
    void Update() override {
        if (noteUpdates) journal.push_back(label + ".Update");
    }
    void OnDestroy() override { note("OnDestroy"); }

    void note(const std::string& what) {
        journal.push_back(label + "." + what + "@" + std::to_string(Time::frameCount));
        if (auto it = then.find(what); it != then.end()) {
            auto fn = it->second;  // it may take itself out of the table
            fn();
        }
    }
    // The string is taken by value so that it lives in the coroutine's own frame; a reference to
    // the caller's temporary would dangle after the first wait.
    Sequence waitThen(float seconds, std::string what) {
        co_await WaitForSeconds(seconds);
        note(what);
    }
    // One "step" a frame, from the frame it starts in.
    Sequence steps(int count) {
        // The wait follows the step, so the sequence outlives its last step by one frame: steps(4)
        // started in frame 0 notes frames 0 to 3 and finishes in frame 4.
        for (int i = 0; i < count; ++i) {
            note("step");
            co_await NextFrame();
        }
    }
};

// Binary fractions, so clocks and due times compare exactly.
constexpr float kDt = 0.125f;

// A scene of its own for each case.
struct Stage {
    // Must stay declared before sched, whose initialiser calls into it.
    Scene scene;
    Scheduler& sched = scene.scheduler();
    Actor* actor(const std::string& label) {
        auto* a = scene.createObject(label)->AddComponent<Actor>();
        a->label = label;
        return a;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) scene.tick(kDt);
    }
};

struct Case {
    const char* what;
    std::function<void(Stage&, Actor& a, Actor& b)> setUp;
    Journal expected;  // after four frames
};

// Actor "a" is created before "b", and the cases rely on setUp adding a's work first where one
// actor acts on the other.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        journal.clear();
        Stage stage;
        Actor* a = stage.actor("a");
        Actor* b = stage.actor("b");
        c.setUp(stage, *a, *b);
        stage.run(4);
        EXPECT_EQ(journal, c.expected) << c.what;
        // Nothing may be left after four frames, so a timer or sequence that was stopped but never
        // removed fails the case even when the journal matches.
        EXPECT_EQ(stage.sched.timerCount(), 0) << c.what;
        EXPECT_EQ(stage.sched.sequenceCount(), 0) << c.what;
    }
}

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ComponentRegistry::add<Actor>();
        journal.clear();
    }
};
}  // namespace

TEST_F(SchedulerTest, AFrameRunsTimersThenSequencesThenDelayedCallsEarliestFirstThenDestroys) {
    Stage stage;
    Actor* a = stage.actor("a");
    Actor* b = stage.actor("b");
    a->noteUpdates = b->noteUpdates = true;
    stage.scene.addSystem(Scene::Phase::AfterUpdate, "after", [] { journal.push_back("system after"); });
    stage.scene.addSystem(Scene::Phase::EndOfFrame, "end", [] { journal.push_back("system end"); });
    a->Invoke("tick", 0.0625f);
    // b is destroyed during the timer pass, yet its OnDestroy entry is expected after the delayed
    // calls and ahead of the end-of-frame system.
    a->then["tick"] = [&] { stage.scene.Destroy(&b->gameObject()); };
    a->StartCoroutine(a->waitThen(0.0625f, "resumed"));
    auto& sched = stage.sched;
    // One frame of 0.125 makes all of these due but the 0.25 one, which leaves no entry. They are
    // added out of order on purpose: the run order follows the due time, and the two at 0.03125
    // keep the order in which they were added.
    sched.delayedCall(0.125f, false, [] { journal.push_back("delayed 1/8"); });
    sched.delayedCall(0.03125f, false, [] { journal.push_back("delayed 1/32"); });
    sched.delayedCall(0.0625f, true, [] { journal.push_back("unscaled 1/16"); });
    sched.delayedCall(0.03125f, false, [] { journal.push_back("delayed 1/32 again"); });
    sched.delayedCall(0.25f, false, [] { journal.push_back("delayed 1/4"); });
    stage.run(1);
    EXPECT_EQ(journal,
              (Journal{"a.Update", "b.Update", "system after", "a.tick@1", "a.resumed@1", "delayed 1/32",
                       "delayed 1/32 again", "unscaled 1/16", "delayed 1/8", "b.OnDestroy@1", "system end"}));
}

// What a callback changes in the scheduler while the scheduler is running it.
TEST_F(SchedulerTest, ChangesMadeDuringARunApplyAtOnceOrFromTheNextFrame) {
    runCases({
        {"a timer cancels another one due in the same frame",
         [](Stage&, Actor& a, Actor& b) {
             // Both timers are due in frame 1 and a's was added first, so b's is cancelled when it
             // is already due but has not yet run.
             a.Invoke("tick", 0);
             b.Invoke("tick", 0);
             a.then["tick"] = [&b] { b.CancelInvoke("tick"); };
         },
         {"a.tick@1"}},
        {"a timer started by a timer waits for the next frame even when due at once",
         [](Stage&, Actor& a, Actor&) {
             a.Invoke("tick", 0);
             a.then["tick"] = [&a] { a.Invoke("other", 0); };
         },
         {"a.tick@1", "a.other@2"}},
        {"a repeating timer replaced from its own call runs once at the new time",
         [](Stage&, Actor& a, Actor&) {
             // The first call comes in frame 1, at 0.125. The new timer is due 0.25 later, at
             // 0.375, which is frame 3. Erasing the hook first keeps that second call from
             // starting another timer.
             a.InvokeRepeating("tick", 0, kDt);
             a.then["tick"] = [&a] {
                 a.then.erase("tick");
                 a.Invoke("tick", 2 * kDt);
             };
         },
         {"a.tick@1", "a.tick@3"}},
        {"a timer cancels a delayed call due in the same frame",
         [](Stage& s, Actor& a, Actor& b) {
             // The last argument makes b the owner, and cancelDelayedCalls finds the call by that
             // owner.
             s.sched.delayedCall(
                 0, false, [] { journal.push_back("b's call"); }, &b);
             a.Invoke("tick", 0);
             a.then["tick"] = [&s, &b] { s.sched.cancelDelayedCalls(&b); };
         },
         {"a.tick@1"}},
        {"a sequence stops a later one before its turn",
         [](Stage&, Actor& a, Actor& b) {
             // Starting a coroutine runs it to its first wait at once, so both step@0 entries are
             // written before the hook exists. In frame 1 a's step comes first and stops b before
             // b resumes.
             a.StartCoroutine(a.steps(4));
             b.StartCoroutine(b.steps(4));
             a.then["step"] = [&b] {
                 if (Time::frameCount == 1) b.StopAllCoroutines();
             };
         },
         {"a.step@0", "b.step@0", "a.step@1", "a.step@2", "a.step@3"}},
        {"a sequence that stops itself goes at its next wait",
         [](Stage&, Actor& a, Actor&) {
             // The stop arrives while the coroutine is running, so step@1 is still noted; the
             // sequence then does not come back from the wait that follows.
             a.StartCoroutine(a.steps(4));
             a.then["step"] = [&a] {
                 if (Time::frameCount == 1) a.StopAllCoroutines();
             };
         },
         {"a.step@0", "a.step@1"}},
        {"a delayed call added by a delayed call waits for the next frame",
         [](Stage& s, Actor&, Actor&) {
             s.sched.delayedCall(0, false, [&s] {
                 journal.push_back("first@" + std::to_string(Time::frameCount));
                 s.sched.delayedCall(0, false,
                                     [] { journal.push_back("second@" + std::to_string(Time::frameCount)); });
             });
         },
         {"first@1", "second@2"}},
    });
}

// Destroys take effect at the end of the frame; from then on nothing of the owner's runs again.
TEST_F(SchedulerTest, AnOwnerDestroyedFromItsOwnCallbackRunsNothingMore) {
    runCases({
        {"a repeating timer destroys its object",
         [](Stage& s, Actor& a, Actor&) {
             // With a period of one frame the timer would also fire in frames 2 to 4, so the
             // single tick shows that it went with its owner.
             a.InvokeRepeating("tick", 0, kDt);
             a.then["tick"] = [&s, &a] { s.scene.Destroy(&a.gameObject()); };
         },
         {"a.tick@1", "a.OnDestroy@1"}},
        {"a repeating timer destroys its component, leaving the object",
         [](Stage& s, Actor& a, Actor&) {
             a.InvokeRepeating("tick", 0, kDt);
             a.then["tick"] = [&s, &a] { s.scene.Destroy(&a); };
         },
         {"a.tick@1", "a.OnDestroy@1"}},
        {"a timer asks for its object to go later",
         [](Stage& s, Actor& a, Actor&) {
             a.InvokeRepeating("tick", 0, kDt);
             a.then["tick"] = [&s, &a] {
                 // Without this each later tick would ask for another destroy. The request from
                 // frame 1 falls due at 0.375, in frame 3, whose tick still runs because timers
                 // come before destroys.
                 a.then.erase("tick");
                 s.scene.Destroy(&a.gameObject(), 2 * kDt);
             };
         },
         {"a.tick@1", "a.tick@2", "a.tick@3", "a.OnDestroy@3"}},
        {"a sequence destroys its object and waits",
         [](Stage& s, Actor& a, Actor&) {
             // The hook is set after step@0 has been noted, so the destroy is asked for in frame 1
             // and the pending wait is never resumed.
             a.StartCoroutine(a.steps(4));
             a.then["step"] = [&s, &a] { s.scene.Destroy(&a.gameObject()); };
         },
         {"a.step@0", "a.step@1", "a.OnDestroy@1"}},
        {"a delayed call of the component destroys its object; the owner's later call is dropped",
         [](Stage& s, Actor& a, Actor&) {
             s.sched.delayedCall(
                 0, false,
                 [&s, &a] {
                     journal.push_back("first");
                     s.scene.Destroy(&a.gameObject());
                 },
                 &a);
             // Due in frame 2, one frame after its owner is gone.
             s.sched.delayedCall(
                 2 * kDt, false, [] { journal.push_back("later"); }, &a);
         },
         {"first", "a.OnDestroy@1"}},
    });
}

// A component schedules on its own object's scene, whichever scene is current.
TEST_F(SchedulerTest, ComponentsScheduleOnTheirOwnScene) {
    Stage first;
    Actor* a = first.actor("a");
    Stage second;  // now the current scene
    a->Invoke("tick", 0);
    a->StartCoroutine(a->steps(2));
    EXPECT_EQ(first.sched.timerCount(), 1);
    EXPECT_EQ(first.sched.sequenceCount(), 1);
    EXPECT_EQ(second.sched.timerCount(), 0);
    EXPECT_EQ(second.sched.sequenceCount(), 0);
    // The frame count is shared by the two scenes: this tick is frame 1 and the next tick of first
    // is frame 2, hence the "@2" entries below.
    second.run(1);
    EXPECT_EQ(journal, (Journal{"a.step@0"}));
    first.run(1);
    EXPECT_EQ(journal, (Journal{"a.step@0", "a.tick@2", "a.step@2"}));

    journal.clear();
    Destroy(&a->gameObject(), kDt);  // the shorthand too
    // These two frames last longer than the delay, but they belong to the other scene, so the
    // object has to stay until first itself ticks, in frame 5.
    second.run(2);
    EXPECT_TRUE(journal.empty());
    first.run(1);
    EXPECT_EQ(journal, (Journal{"a.OnDestroy@5"}));
}
