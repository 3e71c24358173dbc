/*
 * Plays animators and tweens on small scenes built from JSON and checks state names, times and
 * sampled values. The path is much the same in most tests: load a scene, set a trigger or an
 * integer, step frames, then read the state and the values the clip wrote to its objects. Triggers
 * and integers take effect in a frame, so at least one frame must run between setting one and
 * checking its result. Frames are stepped by fixed amounts, which lets the expected values be
 * worked out by hand. The time scale is shared by the whole program, so a test that stops it sets
 * it back to 1 before it ends.
 */
#include "platform/ui/Animator.h"

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Tween.h"
#include "support/UiProbe.h"

using nlohmann::json;

namespace {

// Makes a single scale track with no path, so it acts on the animator's own object. A key's value
// is a list; the one number used here ends up at least in x, which is what the tests read.
json scaleKeys(json keys) {
    return {{"property", "scale"}, {"keys", keys}};
}

// A popup that stays at scale 0 until "show", scales in, and on "hide" fades out and reports it.
json popupAnimator() {
    // Only "hide" has a "from", so "show" can be taken in any state while "hide" needs the popup
    // to be showing. "hide" animates alpha and leaves the scale alone; the scale drops to 0
    // because "next" leads back to "hidden", whose single key sets it.
    return {
        {"type", "Animator"},
        {"defaultState", "hidden"},
        {"states",
         {{{"name", "hidden"}, {"clip", {{"tracks", {scaleKeys({{{"time", 0}, {"value", {0}}}})}}}}},
          {{"name", "show"},
           {"clip",
            {{"tracks", {scaleKeys({{{"time", 0}, {"value", {0}}}, {{"time", 0.3}, {"value", {1}}}})}}}}},
          {{"name", "hide"},
           {"next", "hidden"},
           {"clip",
            {{"tracks",
              {{{"property", "alpha"},
                {"keys", {{{"time", 0}, {"value", {1}}}, {{"time", 0.2}, {"value", {0}}}}}}}},
             {"events", {{{"time", 0.2}, {"function", "onHidden"}}}}}}}}},
        {"transitions",
         {{{"to", "show"}, {"trigger", "show"}}, {{"from", "show"}, {"to", "hide"}, {"trigger", "hide"}}}}};
}

// Holds one popup and the animator on it. The pointer belongs to the scene loaded last, so call
// loadPopup before using it or the helpers.
class AnimationTest : public UiFixture {
  public:
    void loadPopup(bool unscaled = false) {
        json anim = popupAnimator();
        anim["unscaledTime"] = unscaled;
        // The CanvasGroup is what the alpha track writes to, and the UiProbe records the clip's
        // onHidden event by name. Both sit on the animator's own object.
        load(json::array(
            {canvas("Canvas", {rectObject("Popup", {{"sizeDelta", {600, 400}}},
                                          {{{"type", "CanvasGroup"}}, {{"type", "UiProbe"}}, anim})})}));
        anim_ = &get<engine::Animator>("Canvas/Popup");
    }
    float scale() { return find("Canvas/Popup")->transform().localScale().x; }
    // At the default step of 0.1 s, the 0.3 s "show" clip takes three frames and the 0.2 s "hide"
    // clip takes two.
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    engine::Animator* anim_ = nullptr;
};

// Follows a popup through its whole cycle: waiting, scaling in, holding, fading out and returning
// to its first state.
TEST_F(AnimationTest, TriggersPlayClipsOnTheVirtualClock) {
    loadPopup();
    EXPECT_EQ(anim_->currentState(), "hidden");
    EXPECT_FLOAT_EQ(scale(), 0);
    frames(3);
    EXPECT_FLOAT_EQ(scale(), 0);  // waits for the trigger

    anim_->SetTrigger("show");
    frame(0.1f);
    EXPECT_EQ(anim_->currentState(), "show");
    // The frame that takes the transition also moves the new clip on: 0.1 s of 0.3 s gives a scale
    // of 1/3, not 0.
    EXPECT_NEAR(scale(), 1.0f / 3, 1e-4f);
    // Brings the state to 0.6 s, well past the clip's end at 0.3 s. "show" has no next state, so
    // it stays current although nothing is playing any more.
    frames(5);
    EXPECT_FLOAT_EQ(scale(), 1);  // holds the last key
    EXPECT_FALSE(anim_->isPlaying());

    anim_->SetTrigger("hide");
    frame(0.1f);
    // Halfway through the fade: 0.1 s of 0.2 s takes alpha from 1 to 0.5. The event sits at 0.2 s,
    // so it must not have been sent yet.
    EXPECT_NEAR(get<engine::CanvasGroup>("Canvas/Popup").alpha, 0.5f, 1e-4f);
    EXPECT_EQ(get<UiProbe>("Canvas/Popup").count("onHidden"), 0);
    // This frame reaches 0.2 s. The event, the move to "hidden" and the scale of 0 from that
    // state's clip all have to come within this one frame.
    frame(0.1f);
    EXPECT_EQ(get<UiProbe>("Canvas/Popup").count("onHidden"), 1);
    EXPECT_EQ(anim_->currentState(), "hidden");  // went on to its next state
    EXPECT_FLOAT_EQ(scale(), 0);

    // "hide" only leaves "show": set now, it waits until the popup shows again.
    anim_->SetTrigger("hide");
    frames(2);
    EXPECT_EQ(anim_->currentState(), "hidden");
    anim_->SetTrigger("show");
    frame(0.1f);
    EXPECT_EQ(anim_->currentState(), "show");  // one transition a frame
    // The "hide" trigger set before "show" is still pending and is used up here, now that the
    // state it leaves from is current.
    frame(0.1f);
    EXPECT_EQ(anim_->currentState(), "hide");
}

TEST_F(AnimationTest, SwitchingOnRestartsTheDefaultStateAndUnscaledClipsRunWhilePaused) {
    loadPopup(true);
    anim_->SetTrigger("show");
    // 0.4 s is enough to finish the 0.3 s clip, so the popup is fully shown before it is switched
    // off.
    frames(4);
    EXPECT_FLOAT_EQ(scale(), 1);
    find("Canvas/Popup")->SetActive(false);
    find("Canvas/Popup")->SetActive(true);
    // No frame has run since the object came back on, so switching it on must itself enter the
    // default state and apply the values at time 0. Otherwise the popup would be seen at full size
    // for a moment.
    EXPECT_EQ(anim_->currentState(), "hidden");
    EXPECT_FLOAT_EQ(scale(), 0);

    engine::Time::timeScale = 0;
    anim_->SetTrigger("show");
    frames(2);
    // With the time scale at 0 the clip still moves on by the real frame time: 0.2 s of 0.3 s is
    // 2/3.
    EXPECT_NEAR(scale(), 2.0f / 3, 1e-4f);
    engine::Time::timeScale = 1;
}

// Integer conditions stay true from frame to frame, unlike a trigger that is used up. The test
// checks that a value that goes on matching does not keep re-entering the state it chose.
TEST_F(AnimationTest, IntegerParametersSelectStates) {
    // Paths start at the animator's object: the rotation track has none and turns the bird, and
    // "Body/Wing" moves a grandchild. "Missing" matches no object, and the other tracks must work
    // in spite of it.
    json clip = {
        {"loop", true},
        {"tracks",
         {{{"property", "rotation"},
           {"keys", {{{"time", 0}, {"value", {0}}}, {{"time", 1}, {"value", {90}}}}}},
          {{"path", "Body/Wing"}, {"property", "position"}, {"keys", {{{"time", 0}, {"value", {0, 1, 2}}}}}},
          {{"path", "Missing"}, {"property", "scale"}, {"keys", {{{"time", 0}, {"value", {3}}}}}}}}};
    json anim = {{"type", "Animator"},
                 {"states", {{{"name", "idle"}}, {{"name", "flying"}, {"clip", clip}}, {{"name", "landed"}}}},
                 {"integers", {{"AnimationPar", 0}}},
                 {"transitions",
                  {{{"to", "flying"}, {"integer", "AnimationPar"}, {"equals", 1}},
                   {{"to", "landed"}, {"integer", "AnimationPar"}, {"equals", 2}},
                   {{"to", "idle"}, {"integer", "AnimationPar"}, {"equals", 0}}}}};
    load(json::array({{{"name", "Bird"},
                       {"components", {anim}},
                       {"children", {{{"name", "Body"}, {"children", {{{"name", "Wing"}}}}}}}}}));
    auto& a = get<engine::Animator>("Bird");
    frame(0.1f);
    EXPECT_EQ(a.currentState(), "idle");
    a.SetInteger("AnimationPar", 1);
    EXPECT_EQ(a.GetInteger("AnimationPar"), 1);
    // Fifteen frames make 1.5 s. The state time keeps counting to 1.5 while the 1 s clip wraps to
    // 0.5, and half of the turn from 0 to 90 degrees is 45.
    for (int i = 0; i < 15; ++i) frame(0.1f);
    EXPECT_EQ(a.currentState(), "flying");
    // The same value does not restart the state; the loop wraps around.
    EXPECT_NEAR(a.stateTime(), 1.5f, 1e-4f);
    EXPECT_NEAR(find("Bird")->transform().localEulerAngles().z, 45, 0.01f);
    EXPECT_EQ(find("Bird/Body/Wing")->transform().localPosition(),
              (engine::Vector3{0, 1, 2}));  // a child's track
    a.SetInteger("AnimationPar", 2);
    frame(0.1f);
    EXPECT_EQ(a.currentState(), "landed");
    // Reading an integer that was never declared or set gives 0.
    EXPECT_EQ(a.GetInteger("missing"), 0);
}

// States without clips, for tests that look only at which state is current. The integer is not
// declared here, so SetInteger has to work without a declaration, and "idle" can be entered only
// from "landed".
json threeStates() {
    return {{"type", "Animator"},
            {"defaultState", "idle"},
            {"states", {{{"name", "idle"}}, {{"name", "flying"}}, {{"name", "landed"}}}},
            {"transitions",
             {{{"to", "flying"}, {"integer", "AnimationPar"}, {"equals", 1}},
              {{"to", "landed"}, {"integer", "AnimationPar"}, {"equals", 2}},
              {{"from", "landed"}, {"to", "idle"}, {"integer", "AnimationPar"}, {"equals", 0}}}}};
}

// Copies of an animator point to the same state and transition tables, while each has its own
// integers and current state. Sharing therefore must not let one copy steer another.
TEST_F(AnimationTest, ClonesShareTheirTablesButNotTheirParameters) {
    load(json::array({{{"name", "Bird"}, {"components", {threeStates()}}}}));
    auto& original = get<engine::Animator>("Bird");
    auto* a = engine::Instantiate(*find("Bird"))->GetComponent<engine::Animator>();
    auto* b = engine::Instantiate(*find("Bird"))->GetComponent<engine::Animator>();
    // Compares addresses, not contents: equal but separate tables would fail here.
    EXPECT_EQ(a->states.get(), original.states.get());
    EXPECT_EQ(b->transitions.get(), original.transitions.get());
    a->SetInteger("AnimationPar", 1);
    b->SetInteger("AnimationPar", 2);
    frame(0.1f);
    EXPECT_EQ(original.currentState(), "idle");
    EXPECT_EQ(a->currentState(), "flying");
    EXPECT_EQ(b->currentState(), "landed");
    // "from" holds: back to idle only from landed.
    a->SetInteger("AnimationPar", 0);
    // Both copies now hold 0, but only b is in "landed". For a no transition matches, so it stays
    // in "flying" instead of falling back to a default.
    b->SetInteger("AnimationPar", 0);
    frame(0.1f);
    EXPECT_EQ(a->currentState(), "flying");
    EXPECT_EQ(b->currentState(), "idle");
}

// Replaces one table and edits another in place after the animator has started, so anything it
// worked out from the old tables must be brought up to date.
TEST_F(AnimationTest, TablesChangedWhilePlayingAreFollowed) {
    load(json::array({{{"name", "Bird"}, {"components", {threeStates()}}}}));
    auto& a = get<engine::Animator>("Bird");
    frame(0.1f);
    // The states in another order: transitions still go by name.
    a.states = {{"landed", {}, 1, ""}, {"flying", {}, 1, ""}, {"idle", {}, 1, ""}};
    a.SetInteger("AnimationPar", 1);
    frame(0.1f);
    EXPECT_EQ(a.currentState(), "flying");
    // A changed condition on the same table object.
    a.transitions.edit()[0].equals = 3;
    // "landed" moved from index 2 to index 0 in the replaced table, so arriving there shows that
    // the target is found in the new order.
    a.SetInteger("AnimationPar", 2);
    frame(0.1f);
    EXPECT_EQ(a.currentState(), "landed");
    // No transition matched 3 before the edit. Reaching "flying" shows that the changed condition
    // is in use.
    a.SetInteger("AnimationPar", 3);
    frame(0.1f);
    EXPECT_EQ(a.currentState(), "flying");
    // A parameter no transition reads is kept all the same.
    a.SetInteger("other", 5);
    EXPECT_EQ(a.GetInteger("other"), 5);
}

// A trigger transition without "from" also applies when its target is already current, and it
// starts that state again. This lets a score bounce afresh each time it is triggered.
TEST_F(AnimationTest, TriggersFromAnyStateRestartTheirOwnState) {
    json anim = {
        {"type", "Animator"},
        {"states",
         {{{"name", "rest"}},
          {{"name", "scale"},
           {"next", "rest"},
           {"clip",
            {{"tracks", {scaleKeys({{{"time", 0}, {"value", {1.3}}}, {{"time", 0.5}, {"value", {1}}}})}}}}}}},
        {"transitions", {{{"to", "scale"}, {"trigger", "scale"}}}}};
    load(json::array({{{"name", "Score"}, {"components", {anim}}}}));
    auto& a = get<engine::Animator>("Score");
    a.SetTrigger("scale");
    frames(3);
    EXPECT_NEAR(a.stateTime(), 0.3f, 1e-4f);
    a.SetTrigger("scale");
    // The time was 0.3 s. The restart takes it to 0 and this frame adds 0.1, where carrying on
    // would give 0.4.
    frame(0.1f);
    EXPECT_NEAR(a.stateTime(), 0.1f, 1e-4f);
    // Four more frames reach the clip's end at 0.5 s; the fifth leaves room for rounding.
    frames(5);
    EXPECT_EQ(a.currentState(), "rest");
}

using TweenTest = UiFixture;

TEST_F(TweenTest, DelayedCallsRunOnUnscaledTimeAndCanBeKilled) {
    load(json::array({{{"name", "A"}}}));
    engine::Time::timeScale = 0;  // the game pauses while the social SDK covers it
    int fired = 0, killedFired = 0;
    // The callbacks hold references to local variables, so both calls must have run or been killed
    // before the test returns.
    auto h = engine::Tween::DelayedCall(0.5f, [&] { ++fired; });
    auto k = engine::Tween::DelayedCall(0.5f, [&] { ++killedFired; });
    k.Kill();
    EXPECT_TRUE(h.IsActive());
    for (int i = 0; i < 4; ++i) frame(0.1f);
    EXPECT_EQ(fired, 0);
    // The fifth step brings the unscaled time to 0.5 s, the full delay. The handle stops being
    // active once its call has run, just as it does after Kill.
    frame(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(killedFired, 0);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FALSE(k.IsActive());
    engine::Time::timeScale = 1;
}

TEST_F(TweenTest, ScaleYoyoLoopsUntilKilledOrDestroyed) {
    load(json::array({{{"name", "Row"}}, {{"name", "Other"}}}));
    engine::Transform& row = find("Row")->transform();
    auto h = engine::Tween::ScaleYoyo(row, {1.05f, 1.05f, 1.05f}, 0.5f);
    engine::Tween::ScaleYoyo(find("Other")->transform(), {2, 2, 2}, 1);
    struct Sample {
        float at, scale;
    };
    // One way takes 0.5 s, so a full cycle takes 1 s: halfway up at 0.25, at the top at 0.5, back
    // to the start at 1.0. The samples at 1.25 and 1.5 repeat the first two, which shows that it
    // loops.
    const Sample samples[] = {{0.25f, 1.025f}, {0.5f, 1.05f}, {1.0f, 1.0f}, {1.25f, 1.025f}, {1.5f, 1.05f}};
    float t = 0;
    for (const Sample& s : samples) {
        // Adding 0.05 again and again does not land exactly on the sample times. The small margin
        // prevents an extra frame when the sum falls just short.
        while (t < s.at - 1e-4f) {
            frame(0.05f);
            t += 0.05f;
        }
        EXPECT_NEAR(row.localScale().x, s.scale, 1e-3f) << s.at;
    }
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 2);
    h.Kill();
    // The row is at its peak of 1.05 here. If the tween still ran, these 0.1 s would bring it down
    // to about 1.04.
    frame(0.1f);
    EXPECT_NEAR(row.localScale().x, 1.05f, 1e-3f);  // left where it was
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 1);
    // Nobody holds a handle to this tween, so it has to end together with its object.
    scene->Destroy(find("Other"));
    frame(0.1f);
    EXPECT_EQ(engine::Tween::activeScaleTweens(), 0);
}

}  // namespace
