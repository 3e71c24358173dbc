#pragma once
// A scene built from JSON for the UI tests, with taps driven frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

class UiFixture : public ::testing::Test {
  public:
    void SetUp() override { setScreen(540, 1170); }
    void TearDown() override {
        scene.reset();
        engine::Input::beginFrame();
        engine::Input::held = false;
    }

    static void setScreen(int w, int h) {
        engine::Screen::width = w;
        engine::Screen::height = h;
    }

    // Loads scene objects (a JSON array) and templates (name -> object) into a fresh scene.
    void load(const nlohmann::json& objects, const nlohmann::json& templates = nlohmann::json::object()) {
        scene.reset();
        scene = std::make_unique<engine::Scene>();
        std::vector<std::pair<std::string, nlohmann::json>> tpl, files;
        for (auto& [k, v] : templates.items()) tpl.emplace_back(k, v);
        files.emplace_back("test.json", nlohmann::json{{"objects", objects}});
        auto result = engine::SceneLoader(*scene).load(tpl, files);
        ASSERT_TRUE(result.ok()) << result.message();
        engine::ui::UpdateLayout(*scene);
    }

    engine::GameObject* find(const std::string& path) {
        engine::GameObject* o = scene->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    engine::RectTransform& rect(const std::string& path) {
        return dynamic_cast<engine::RectTransform&>(find(path)->transform());
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = find(path)->GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }

    void frame(float dt = 1.0f / 30) {
        scene->tick(dt);
        engine::Input::beginFrame();
    }
    // A quick tap: down in one frame, up in the next.
    void tap(engine::Vector2 p) {
        engine::Input::beginFrame();
        engine::Input::press(p);
        scene->tick(1.0f / 30);
        engine::Input::beginFrame();
        engine::Input::release(p);
        scene->tick(1.0f / 30);
        engine::Input::beginFrame();
    }
    // Down at one point, moved to another over a few frames, up there.
    void drag(engine::Vector2 from, engine::Vector2 to, int steps = 4) {
        engine::Input::beginFrame();
        engine::Input::press(from);
        scene->tick(1.0f / 30);
        for (int i = 1; i <= steps; ++i) {
            engine::Input::beginFrame();
            engine::Input::pointerPosition = from + (to - from) * (float(i) / float(steps));
            scene->tick(1.0f / 30);
        }
        engine::Input::beginFrame();
        engine::Input::release(to);
        scene->tick(1.0f / 30);
        engine::Input::beginFrame();
    }

    // A root canvas scaled from 1080x1920, matching the width.
    static nlohmann::json canvas(const std::string& name, nlohmann::json children, int sortingOrder = 0) {
        return {
            {"name", name},
            {"transform", {{"type", "RectTransform"}}},
            {"components",
             {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}},
              {{"type", "CanvasScaler"}, {"referenceResolution", {1080, 1920}}, {"matchWidthOrHeight", 0}}}},
            {"children", std::move(children)}};
    }
    // A rectangle object with optional extra components.
    static nlohmann::json rectObject(const std::string& name, nlohmann::json rt,
                                     nlohmann::json components = nlohmann::json::array(),
                                     nlohmann::json children = nlohmann::json::array()) {
        rt["type"] = "RectTransform";
        return {{"name", name}, {"transform", rt}, {"components", components}, {"children", children}};
    }

    std::unique_ptr<engine::Scene> scene;
};

inline void expectNear(engine::Vector2 a, engine::Vector2 b, float eps = 0.01f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
