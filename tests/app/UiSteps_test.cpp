/*
 * Plays JSON step scripts against a headless game session and checks what reached the scene. The
 * fixture starts a fresh session from the ui_scene assets for each test, and run() returns the
 * driver's error text, which is empty on success. The tests then read the probe on the Game
 * object, which counts handler calls by name, or the input field itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"
#include "support/UiProbe.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct UiStepsTest : ::testing::Test {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the folder, so SetUp clears it first.
    fs::path dir = fs::temp_directory_path() / ("bb-uisteps-" + std::to_string(::getpid()));
    GameSession session;
    void SetUp() override {
        fs::remove_all(dir);
        Options o;
        o.headless = true;
        o.dataDir = dir.string();
        o.assetsDir = std::string(GAME_TESTS_DIR) + "/app/fixtures/ui_scene";
        o.seed = 1;
        ASSERT_EQ(session.start(o), "");
    }
    void TearDown() override { fs::remove_all(dir); }
    UiProbe& probe() { return *session.scene().find("Game")->GetComponent<UiProbe>(); }
    // Each call makes a new driver on the same session, so probe counts and scene state carry over
    // from one call to the next.
    std::string run(const char* steps) {
        HeadlessDriver driver(session);
        return driver.runSteps(json::parse(steps), dir.string());
    }
};

TEST_F(UiStepsTest, PressClicksAButtonThroughTheHitTest) {
    EXPECT_EQ(run(R"([{"press": "Canvas/Play"}, {"press": "Canvas/Play"}])"), "");
    EXPECT_EQ(probe().count("onTapped"), 2);
}

TEST_F(UiStepsTest, QuickTapsInARowEachClickTheButton) {
    // Each tap releases in the frame after its press; the next tap's press must not share that frame,
    // or the button would see one press and one release for two taps.
    engine::GameObject* play = session.scene().find("Canvas/Play");
    ASSERT_NE(play, nullptr);
    engine::ui::UpdateLayout(session.scene());
    engine::Vector2 p = engine::ui::ScreenCenter(*play);
    json tap = {{"tap", {p.x, p.y}}};
    HeadlessDriver driver(session);
    // The closing frame lets the third tap's release be handled; without it only two clicks would
    // be complete.
    ASSERT_EQ(driver.runSteps(json::array({tap, tap, tap, {{"frames", 1}}}), dir.string()), "");
    EXPECT_EQ(probe().count("onTapped"), 3);
}

TEST_F(UiStepsTest, PressFailsClearlyWhenTheButtonCannotBeTapped) {
    struct Case {
        const char* steps;
        const char* message;
    };
    const Case cases[] = {
        {R"([{"press": "Canvas/Locked"}])", "Canvas/Locked is not interactable"},
        {R"([{"press": "Canvas/Hidden"}])", "Canvas/Hidden is not active in hierarchy"},
        {R"([{"press": "Canvas/Covered"}])", "landed on Canvas/Cover, not on Canvas/Covered"},
        {R"([{"press": "Canvas/Nothing"}])", "no object Canvas/Nothing"},
        {R"([{"press": "Canvas/Name"}])", "Canvas/Name has no Button"},
        {R"([{"press": 3}])", "\"press\" needs the path of a button"},
    };
    for (const Case& c : cases) {
        std::string err = run(c.steps);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The six failures share one session, so an empty call list shows that none of them reached a
    // handler.
    EXPECT_TRUE(probe().calls.empty());
}

TEST_F(UiStepsTest, TypeFocusesTypesAndEndsTheEdit) {
    EXPECT_EQ(run(R"([{"type": {"path": "Canvas/Name", "text": "Robin Hood the Second"}}])"), "");
    auto* field = session.scene().find("Canvas/Name")->GetComponent<engine::InputField>();
    EXPECT_EQ(field->text, "Robin Ho");  // eight characters at most
    EXPECT_FALSE(field->isFocused());
    // The edit is reported once for the whole step, not once per character.
    EXPECT_EQ(probe().count("onEdited"), 1);
    EXPECT_NE(run(R"([{"type": {"path": "Canvas/Play", "text": "x"}}])").find("has no InputField"),
              std::string::npos);
    EXPECT_NE(run(R"([{"type": {"path": "Canvas/Name"}}])").find("needs"), std::string::npos);
}

}  // namespace
