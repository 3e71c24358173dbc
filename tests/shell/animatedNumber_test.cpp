/*
 * Checks how a number label counts to a new value: in at most 30 equal steps, the first shown at
 * once and one more per tick, ending on the plain number. The tests put a Text and an
 * animatedNumber on one object, set a value, tick the scene and compare the label's text.
 * Intermediate texts group thousands with a comma and the final one does not, so a finished count
 * can be told from its last step.
 */
#include "shell/animatedNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "shell/NumberCounterUpdater.h"

namespace {

constexpr float kFrame = 1.0f / 30;

class CountingLabel : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::GameObject* o = scene_.createObject("Label", nullptr, "RectTransform");
        text_ = o->AddComponent<engine::Text>();
        number_ = o->AddComponent<animatedNumber>();
    }
    // Sets the value, then collects every text the label shows, frame by frame, until it settles.
    std::vector<std::string> countTo(int value, int* framesToFinal = nullptr) {
        std::vector<std::string> seen;
        // Skips a text equal to the one before, so the size of the list is the number of steps
        // shown, not of frames.
        auto note = [&] {
            if (seen.empty() || seen.back() != text_->text) seen.push_back(text_->text);
        };
        number_->Value(value);
        // Value() shows the first step before any tick, so it has to be noted here.
        note();
        int frames = 0, finalFrame = 0;
        std::string last = text_->text;
        for (; frames < 90; ++frames) {
            scene_.tick(kFrame);
            // Ends as the number of ticks up to the last change of text.
            if (text_->text != last) finalFrame = frames + 1;
            last = text_->text;
            note();
        }
        if (framesToFinal) *framesToFinal = finalFrame;
        return seen;
    }
    engine::Scene scene_;
    engine::Text* text_ = nullptr;
    animatedNumber* number_ = nullptr;
};

TEST_F(CountingLabel, StepsRoundAwayFromZeroAndEndOnThePlainNumber) {
    struct Case {
        int from, to;
        std::string firstText;
        size_t intermediates;
        std::string lastIntermediate, finalText;
    };
    // The step is the distance over 30, rounded away from zero: 2500 / 30 = 83.3 gives 84, -750 /
    // 30 gives -25, and -10 / 30 gives -1, so short distances need fewer steps.
    const std::vector<Case> cases = {
        {0, 2500, "84", 30, "2,500", "2500"},
        {1350, 600, "1,325", 30, "600", "600"},
        {10, 0, "9", 10, "0", "0"},
        {0, 7, "1", 7, "7", "7"},
    };
    for (const auto& c : cases) {
        // Moves the starting point without a count, since the case before left its own value.
        number_->updateValue(c.from);
        int finalFrame = 0;
        auto seen = countTo(c.to, &finalFrame);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.firstText) << c.from << " -> " << c.to;
        EXPECT_EQ(seen.back(), c.finalText) << c.from << " -> " << c.to;
        // Intermediate texts, plus the final one when it reads differently from the last of them.
        size_t expected = c.intermediates + (c.lastIntermediate == c.finalText ? 0 : 1);
        EXPECT_EQ(seen.size(), expected) << c.from << " -> " << c.to;
        EXPECT_LE(finalFrame, 31) << "the final text comes within a second";
        EXPECT_EQ(number_->Value(), c.to);
    }
}

TEST_F(CountingLabel, CountFromZeroTo2500ShowsGroupedSteps) {
    auto seen = countTo(2500);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "84");
    EXPECT_EQ(seen[1], "168");
    // 29 steps of 84 make 2,436; the thirtieth would reach 2,520 and is cut to the target.
    EXPECT_EQ(seen[28], "2,436");
    EXPECT_EQ(seen[29], "2,500");
    EXPECT_EQ(seen[30], "2500");
}

TEST_F(CountingLabel, SameValueShowsTheFinalTextAtOnce) {
    number_->updateValue(40);
    text_->text = "stale";
    number_->Value(40);
    EXPECT_EQ(text_->text, "40");
}

TEST_F(CountingLabel, NewValueDuringACountStartsFromTheValueSetLast) {
    number_->Value(600);
    // The step shown at once plus 14 ticks make 15 steps of 20, which is 300.
    for (int i = 0; i < 14; ++i) scene_.tick(kFrame);
    EXPECT_EQ(text_->text, "300");
    EXPECT_EQ(number_->Value(), 600) << "the target, not the number on screen";
    // Counts from 600, not from the 300 on screen: 750 / 30 = 25, so the first text is 625.
    number_->Value(1350);
    EXPECT_EQ(text_->text, "625");
    for (int i = 0; i < 40; ++i) scene_.tick(kFrame);
    EXPECT_EQ(text_->text, "1350");
}

TEST_F(CountingLabel, SwitchedOffLabelTakesThePlainNumberAtOnce) {
    number_->setFormat("+VVV Gold");
    number_->gameObject().SetActive(false);
    number_->Value(1200);
    EXPECT_EQ(text_->text, "1200");
    number_->gameObject().SetActive(true);
    // An equal value starts no count but still writes the final text, this time through the
    // format.
    number_->Value(1200);
    EXPECT_EQ(text_->text, "+1200 Gold");
}

TEST_F(CountingLabel, FormatWrapsIntermediateAndFinalTexts) {
    number_->setFormat("+VVV Gold");
    auto seen = countTo(3000);
    EXPECT_EQ(seen.front(), "+100 Gold");
    EXPECT_EQ(seen[seen.size() - 2], "+3,000 Gold");
    EXPECT_EQ(seen.back(), "+3000 Gold");
}

TEST_F(CountingLabel, SwitchingTheLabelOffEndsTheCount) {
    number_->Value(900);
    for (int i = 0; i < 5; ++i) scene_.tick(kFrame);
    std::string shown = text_->text;
    // The label keeps the number it had reached; it does not jump to 900.
    number_->gameObject().SetActive(false);
    for (int i = 0; i < 40; ++i) scene_.tick(kFrame);
    EXPECT_EQ(text_->text, shown);
}

TEST_F(CountingLabel, CounterUpdaterSetsThirtyFour) {
    engine::GameObject* o = scene_.createObject("Updater");
    auto* updater = o->AddComponent<NumberCounterUpdater>();
    updater->numberText = number_;
    // Called by name. Value() gives the target at once, though the label has only begun to count.
    ASSERT_TRUE(updater->callMethod("SetValue"));
    EXPECT_EQ(number_->Value(), 34);
}

}  // namespace
