// The "tap" and "tapObject" driver steps against a small board: a camera, a branch and a bird, and a
// component that casts the camera ray on each press the way the game's tap input does.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameSession.h"
#include "app/HeadlessDriver.h"
#include "platform/core/Input.h"
#include "platform/math/Camera.h"
#include "platform/physics/Physics.h"

using namespace engine;
using nlohmann::json;

namespace {

// Records into static members, so the tests can read the results without looking up the component,
// which the scene creates.
class TapRecorder : public Component {
    ENGINE_COMPONENT(TapRecorder)
  public:
    static inline std::vector<std::string> log;  // "tag name" per press, "-" for a miss
    static inline int presses = 0;

    void Update() override {
        // True in the frame of the press alone, so a pointer that stays down is not counted again.
        if (!Input::GetMouseButtonDown(0)) return;
        ++presses;
        Camera* cam = Camera::main();
        RaycastHit hit;
        // With no main camera the ray is never built, and the press is logged as a miss.
        if (cam && Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit))
            log.push_back(hit.collider->tag() + " " + hit.gameObject()->name);
        else
            log.push_back("-");
    }
};
class TapSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        // The type has to be registered before session.start loads the scene that uses it.
        engine::ComponentRegistry::add<TapRecorder>();
        // The log and the counter are static and would otherwise keep the presses of the previous
        // test.
        TapRecorder::log.clear();
        TapRecorder::presses = 0;
        dataDir = std::filesystem::temp_directory_path() / ("tapsteps-" + std::to_string(::getpid()));
        Options o;
        o.headless = true;
        o.assetsDir = std::string(GAME_TESTS_DIR) + "/app/fixtures/tap";
        o.dataDir = dataDir.string();
        o.seed = 1;
        ASSERT_EQ(session.start(o), "");
        driver = std::make_unique<HeadlessDriver>(session);
    }
    void TearDown() override {
        // The driver works on the session, so it goes first, before the data folder is removed.
        driver.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::string run(const std::string& steps) { return driver->runSteps(json::parse(steps), ""); }

    std::filesystem::path dataDir;
    GameSession session;
    // Held by pointer because it is made after the session has started. Declared after session, so
    // it would also be destroyed before it.
    std::unique_ptr<HeadlessDriver> driver;
};

}  // namespace

// The first tap aims at the bird by projecting its world position to the screen; the second hits
// empty space and logs "-". The extra frames after each tap would raise the press count above 2 if
// a press lasted longer than one frame.
TEST_F(TapSteps, TapPressesForOneFrameAtTheScreenPoint) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vector3 bird = cam->WorldToScreenPoint({-2, -2.5f, 0});
    json steps =
        json::array({{{"tap", {bird.x, bird.y}}}, {{"frames", 2}}, {{"tap", {270, 1100}}}, {{"frames", 1}}});
    ASSERT_EQ(driver->runSteps(steps, ""), "");
    EXPECT_EQ(TapRecorder::presses, 2);  // the press is seen by one frame only
    EXPECT_EQ(TapRecorder::log, (std::vector<std::string>{"bird Bird", "-"}));
    EXPECT_FALSE(Input::held);
}

// Three taps in a row without "frames" steps between them must each register as a separate press,
// even when the target changes and comes back.
TEST_F(TapSteps, TapObjectHitsTheObjectThroughTheMainCamera) {
    ASSERT_EQ(
        run(R"([{"tapObject": "Board/Branch"}, {"tapObject": "Board/Bird"}, {"tapObject": "Board/Branch"}])"),
        "");
    EXPECT_EQ(TapRecorder::log, (std::vector<std::string>{"branch Branch", "bird Bird", "branch Branch"}));

    GameObject* bird = session.scene().find("Board/Bird");
    // The raw string is cut open to insert the instance id, giving a path such as "@12". This must
    // find the same bird as its path does.
    ASSERT_EQ(run(R"([{"tapObject": "@)" + std::to_string(bird->instanceId()) + R"("}])"), "");
    EXPECT_EQ(TapRecorder::log.back(), "bird Bird");
}

// The screen is 540 wide, so x runs from 0 to 539 and 540 is the first column outside. The objects
// named Hidden, Behind and Aside each fail for their own reason.
TEST_F(TapSteps, BadTapsFailClearly) {
    struct Case {
        const char* steps;
        const char* wantError;
    };
    const Case cases[] = {
        {R"([{"tap": [10]}])", "\"tap\" needs [x, y]"},
        {R"([{"tap": ["a", 2]}])", "\"tap\" needs [x, y]"},
        {R"([{"tap": [-1, 20]}])", "off the 540x1170 screen"},
        {R"([{"tap": [540, 20]}])", "off the 540x1170 screen"},
        {R"([{"tapObject": 3}])", "needs an object path or @id"},
        {R"([{"tapObject": "Nowhere"}])", "no object \"Nowhere\""},
        {R"([{"tapObject": "@999999999"}])", "no object"},
        {R"([{"tapObject": "Hidden"}])", "Hidden is not active"},
        {R"([{"tapObject": "Behind"}])", "Behind is behind the main camera"},
        {R"([{"tapObject": "Aside"}])", "Aside is off screen"},
    };
    for (const Case& c : cases) {
        std::string err = run(c.steps);
        EXPECT_NE(err.find(c.wantError), std::string::npos) << c.steps << " gave: " << err;
    }
    // A refused tap must not reach the game, so no case above may have produced a press.
    EXPECT_EQ(TapRecorder::presses, 0);

    // Kept for last because it changes the scene: without the camera, every tapObject case above
    // would lose what it aims through.
    session.scene().find("Main Camera")->SetActive(false);
    EXPECT_NE(run(R"([{"tapObject": "Board/Bird"}])").find("there is no main camera"), std::string::npos);
}
