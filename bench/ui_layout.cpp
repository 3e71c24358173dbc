// The UI layout pass, a whole frame with nothing changed, and the draw-list build for a
// home-screen-sized canvas: a header, a leaderboard list of 20 rows in a scroll view, a button bar and
// a name popup, about 150 elements.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/DrawList.h"
#include "platform/ui/UiSystem.h"

using nlohmann::json;

namespace {

// rt comes in by value, so adding the type key leaves the caller's JSON as it was. The default for
// children is an explicit empty array, since a bare {} would give a JSON null.
json node(const std::string& name, json rt, json components, json children = json::array()) {
    rt["type"] = "RectTransform";
    return {{"name", name}, {"transform", rt}, {"components", components}, {"children", children}};
}
json stretch() {
    return {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}};
}
json label(const std::string& name, const std::string& text, json rt) {
    // Components must form an array of objects, hence the extra outer braces: nlohmann::json turns
    // a list of string-keyed pairs into an object, so one brace level fewer would pass the
    // component itself.
    return node(name, rt, {{{"type", "Text"}, {"text", text}, {"fontSize", 40}, {"raycastTarget", false}}});
}
json button(const std::string& name, json rt) {
    return node(name, rt,
                {{{"type", "Image"},
                  {"sprite", "ui/rounded_button.png"},
                  {"imageType", "Sliced"},
                  {"border", {{"left", 28}, {"right", 28}, {"top", 28}, {"bottom", 28}}}},
                 {{"type", "Button"}}},
                {label("Label", name, stretch())});
}

// Works from the leaves up, because node copies the JSON it is given: rows must be complete before
// content takes them, and content before list. The result holds 149 nodes, 130 of them in the
// rows.
json homeScreen() {
    json rows = json::array();
    for (int i = 0; i < 26; ++i) {
        // For i = 0 the row shows rank 1, Player 0 and score 1000 on #e0e0e0; for i = 25 it shows
        // rank 26, Player 25 and score 825 on #f0f0f0. Its own width is 0, as Content's layout
        // group controls the width.
        rows.push_back(node("Row", {{"sizeDelta", {0, 120}}},
                            {{{"type", "Image"}, {"color", i % 2 ? "#f0f0f0" : "#e0e0e0"}}},
                            {label("Rank", std::to_string(i + 1),
                                   {{"anchorMin", {0, 0.5}},
                                    {"anchorMax", {0, 0.5}},
                                    {"anchoredPosition", {80, 0}},
                                    {"sizeDelta", {100, 80}}}),
                             node("Flag",
                                  {{"anchorMin", {0, 0.5}},
                                   {"anchorMax", {0, 0.5}},
                                   {"anchoredPosition", {200, 0}},
                                   {"sizeDelta", {80, 60}}},
                                  {{{"type", "Image"}}}),
                             label("Name", "Player " + std::to_string(i),
                                   {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-500, 0}}}),
                             label("Score", std::to_string(1000 - i * 7),
                                   {{"anchorMin", {1, 0.5}},
                                    {"anchorMax", {1, 0.5}},
                                    {"anchoredPosition", {-120, 0}},
                                    {"sizeDelta", {200, 80}}})}));
    }
    // Anchors and pivot sit at the top edge, so extra height extends downwards. Rows and gaps add
    // up to 26 * 120 + 25 * 8 = 3320 units, which gives the list something to scroll and mask.
    json content = node(
        "Content", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 0}}},
        {{{"type", "VerticalLayoutGroup"}, {"spacing", 8}, {"childControlWidth", true}},
         {{"type", "ContentSizeFitter"}}},
        rows);
    // ScrollRect names its content by path from the root, so a renamed Home, Leaderboard or
    // Content needs this string changed too. The input field's textComponent below follows the
    // same rule.
    json list =
        node("Leaderboard", {{"anchorMin", {0.05, 0.25}}, {"anchorMax", {0.95, 0.75}}, {"sizeDelta", {0, 0}}},
             {{{"type", "Image"}},
              {{"type", "Mask"}},
              {{"type", "ScrollRect"}, {"content", "Home/Leaderboard/Content"}}},
             {content});
    json bar = node(
        "Bar", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0.5, 0}}, {"sizeDelta", {0, 220}}},
        {{{"type", "HorizontalLayoutGroup"}, {"spacing", 20}, {"childAlignment", "MiddleCenter"}}},
        {button("Normal", {{"sizeDelta", {300, 160}}}), button("Ranked", {{"sizeDelta", {300, 160}}}),
         button("Settings", {{"sizeDelta", {160, 160}}})});
    json header =
        node("Header",
             {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 260}}},
             {{{"type", "Image"}, {"color", "#2a9d8f"}}},
             {label("Title", "<b>Branch</b> Birds", stretch()),
              label("Level", "Level 12", {{"anchoredPosition", {0, -90}}, {"sizeDelta", {600, 60}}})});
    json popup = node(
        "NamePopup", {{"sizeDelta", {900, 600}}}, {{{"type", "CanvasGroup"}}, {{"type", "Image"}}},
        {label("Prompt", "Choose a name", {{"anchoredPosition", {0, 180}}, {"sizeDelta", {800, 80}}}),
         node("Input", {{"sizeDelta", {700, 120}}},
              {{{"type", "Image"}}, {{"type", "InputField"}, {"textComponent", "Home/NamePopup/Input/Text"}}},
              {label("Text", "", stretch())}),
         button("Ok", {{"anchoredPosition", {0, -200}}, {"sizeDelta", {300, 120}}})});
    return {{"name", "Home"},
            {"transform", {{"type", "RectTransform"}}},
            {"components",
             {{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"referenceResolution", {1080, 1920}}}}},
            {"children", {header, list, bar, popup}}};
}

// Each benchmark makes its own, so no scene state carries over between them. The screen size is
// static and is set before the load and the first draw list.
struct HomeScene {
    engine::Scene scene;
    HomeScene() {
        engine::Screen::width = 1080;
        engine::Screen::height = 2340;
        auto result = engine::SceneLoader(scene).load({}, {{"home.json", json{{"objects", {homeScreen()}}}}});
        // A failed load throws, so no benchmark goes on to time an empty scene.
        if (!result.ok()) throw std::runtime_error(result.message());
        engine::render::UiDrawList warm;
        engine::ui::BuildDrawList(scene, warm);  // fonts, sprites and text geometry
    }
};

void BM_UiLayout(benchmark::State& state) {
    HomeScene home;
    int elements = 0;
    // Counted ahead of the timed loop, so the walk adds nothing to the result.
    home.scene.visit([&](engine::GameObject&) {
        ++elements;
        return true;
    });
    for (auto _ : state) engine::ui::UpdateLayout(home.scene);
    state.counters["elements"] = elements;
}
BENCHMARK(BM_UiLayout);

// A whole frame of the home screen when nothing on it changes: what a player idling on it costs.
void BM_UiFrameNothingChanged(benchmark::State& state) {
    HomeScene home;
    // The first tick stays outside the timing, along with any work that only a scene's first frame
    // does.
    home.scene.tick(1 / 30.0f);
    for (auto _ : state) home.scene.tick(1 / 30.0f);
}
BENCHMARK(BM_UiFrameNothingChanged);

void BM_UiDrawList(benchmark::State& state) {
    HomeScene home;
    engine::render::UiDrawList list;
    for (auto _ : state) {
        engine::ui::BuildDrawList(home.scene, list);
        // Makes the vertex pointer count as used, so the optimiser cannot discard the build.
        benchmark::DoNotOptimize(list.vertices.data());
    }
    // Four vertices make a quad, so 600 vertices are reported as 150.
    state.counters["quads"] = double(list.vertices.size() / 4);
}
BENCHMARK(BM_UiDrawList);

}  // namespace
