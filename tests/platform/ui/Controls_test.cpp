/*
 * Drives buttons, a scroll list and a text field through simulated input and checks which handlers
 * run. A test loads a canvas from JSON, presses, drags or types, and steps frames so that the
 * controls see the input. The controls then call handlers bound by name in the scene, which a
 * UiProbe records in order, and listeners added in code. The coordinates assume the 540 by 1170
 * screen with the canvas at half scale, so a size in the JSON covers half as many pixels.
 */
#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "support/UiProbe.h"

using engine::Vector2;
using nlohmann::json;

namespace {

// The Image gives the button an area that taps can hit. With the default size and place it covers
// 150 by 60 pixels around the middle of the screen, where the tests tap.
json button(const std::string& name, json onClick, json rt = {{"sizeDelta", {300, 120}}}) {
    return UiFixture::rectObject(name, rt, {{{"type", "Image"}}, {{"type", "Button"}, {"onClick", onClick}}});
}

// Scene bindings find their target by name, so this object must stay named "Game".
json probeObject() {
    return {{"name", "Game"}, {"components", {{{"type", "UiProbe"}}}}};
}

constexpr Vector2 kCentre{270, 585};

using ButtonTest = UiFixture;

// Two of the four bindings cannot succeed, and they stand between good ones so that stopping early
// would show. A binding may leave out "component"; the method is then looked for on the target
// without it.
TEST_F(ButtonTest, ClickRunsSceneBindingsByNameThenCodeListeners) {
    load(json::array(
        {probeObject(),
         canvas("Canvas",
                {button("Play", {{{"target", "Game"}, {"component", "UiProbe"}, {"method", "onTapped"}},
                                 {{"target", "Game"}, {"method", "fails"}},
                                 {{"target", "Game"}, {"method", "missing"}},
                                 {{"target", "Game"}, {"method", "onOther"}}})})}));
    auto& probe = get<UiProbe>("Game");
    auto& b = get<engine::Button>("Canvas/Play");
    // Added in code, so it must come last in the recorded order, after the bindings from the
    // scene.
    b.onClick.AddListener([&] { probe.calls.push_back("listener"); });
    engine::Log::setCapture(true);
    // Clears what loading may have logged, so that the searches below look only at text from the
    // tap.
    engine::Log::clearCaptured();
    tap(kCentre);
    // A failing or missing handler is logged and the others still run.
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"onTapped", "onOther", "listener"}));
    std::string log = engine::Log::captured();
    EXPECT_NE(log.find("handler failed"), std::string::npos) << log;
    EXPECT_NE(log.find("missing"), std::string::npos) << log;
    engine::Log::setCapture(false);
    // Counts clicks, not handlers: one tap counts once, however many bindings it ran.
    EXPECT_EQ(b.clickCount(), 1);
}

// Naming "GameObject" as the component reaches the object's own methods instead of a component on
// it. The popup starts switched off, so targets must be found even when inactive.
TEST_F(ButtonTest, BindingsSwitchObjectsOnAndOff) {
    load(json::array(
        {{{"name", "Popup"}, {"active", false}},
         {{"name", "Banner"}},
         canvas("Canvas",
                {button("Open",
                        {{{"target", "Popup"},
                          {"component", "GameObject"},
                          {"method", "SetActive"},
                          {"boolArgument", true}},
                         {{"target", "Banner"},
                          {"component", "GameObject"},
                          {"method", "SetActive"},
                          {"boolArgument", false}},
                         {{"target", "Banner"}, {"component", "GameObject"}, {"method", "Destroy"}}})})}));
    engine::Log::setCapture(true);
    engine::Log::clearCaptured();
    tap(kCentre);
    EXPECT_TRUE(find("Popup")->activeSelf());
    EXPECT_FALSE(find("Banner")->activeSelf());
    // SetActive is offered to bindings but Destroy is not, so the request is logged. The banner is
    // merely switched off by the binding before it and can still be found.
    EXPECT_NE(engine::Log::captured().find("no method Destroy"), std::string::npos);
    engine::Log::setCapture(false);
}

// Follows the tint along with the clicks, since the tint is how a player sees whether a press was
// taken.
TEST_F(ButtonTest, OnlyATapThatComesUpOnTheButtonClicksIt) {
    load(json::array(
        {probeObject(), canvas("Canvas", {button("Play", {{{"target", "Game"}, {"method", "onTapped"}}})})}));
    auto& probe = get<UiProbe>("Game");
    auto& b = get<engine::Button>("Canvas/Play");

    // Press and release come in separate frames, so the held state can be seen in between.
    engine::Input::press(kCentre);
    frame();
    EXPECT_EQ(b.currentTint(), b.pressedColor);  // held down
    // The button spans x 195 to 345 and y 555 to 615, so the finger is well outside it when it
    // lifts. The press began on the button, yet no click may follow.
    engine::Input::release({10, 10});            // came up elsewhere
    frame();
    EXPECT_EQ(probe.count("onTapped"), 0);
    EXPECT_EQ(b.currentTint(), b.normalColor);

    b.interactable = false;
    // A disabled button keeps its own tint even after being tapped.
    tap(kCentre);
    EXPECT_EQ(probe.count("onTapped"), 0);
    EXPECT_EQ(b.currentTint(), b.disabledColor);

    b.interactable = true;
    tap(kCentre);
    // The count runs from the start of the test, so 1 also confirms that neither earlier attempt
    // was added later.
    EXPECT_EQ(probe.count("onTapped"), 1);
}

// The target "." means the object that holds the button, so a copy must call itself and not the
// template it came from. "Game" lies outside the copied object and has to stay the same target.
TEST_F(ButtonTest, ClonedButtonsKeepOutsideTargetsAndRemapTargetsInside) {
    json row = {
        {"name", "Row"},
        {"transform", {{"type", "RectTransform"}, {"sizeDelta", {300, 120}}}},
        {"components",
         {{{"type", "UiProbe"}},
          {{"type", "Image"}},
          {{"type", "Button"},
           {"onClick",
            {{{"target", "."}, {"method", "onTapped"}}, {{"target", "Game"}, {"method", "onOther"}}}}}}}};
    // The second argument registers the row as a template, which is kept apart from the objects
    // placed in the scene.
    load(json::array({probeObject(), canvas("Canvas", json::array())}), {{"Row", row}});
    engine::GameObject* clone = scene->Instantiate(*scene->findTemplate("Row"), find("Canvas"));
    tap(kCentre);
    EXPECT_EQ(clone->GetComponent<UiProbe>()->calls, std::vector<std::string>{"onTapped"});
    EXPECT_EQ(get<UiProbe>("Game").calls, std::vector<std::string>{"onOther"});
    // An empty list shows that the copy's "." was not left pointing at the template.
    EXPECT_TRUE(scene->findTemplate("Row")->GetComponent<UiProbe>()->calls.empty());
}

TEST_F(ButtonTest, DraggingInAScrollListScrollsInsteadOfClicking) {
    json rows = json::array();
    for (int i = 0; i < 10; ++i)
        rows.push_back(button("Row" + std::to_string(i), {{{"target", "Game"}, {"method", "onTapped"}}},
                              {{"sizeDelta", {0, 200}}}));
    // Anchored along the top edge with its pivot there, so scrolling towards later rows raises the
    // anchored y from 0. The height of 0 is a placeholder: ContentSizeFitter sets it from the
    // rows.
    json content = rectObject(
        "Content", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 0}}},
        {{{"type", "VerticalLayoutGroup"}, {"spacing", 20}, {"childControlWidth", true}},
         {{"type", "ContentSizeFitter"}}},
        rows);
    json list = rectObject("List", {{"sizeDelta", {800, 1000}}},
                           {{{"type", "Image"}},
                            {{"type", "Mask"}},
                            {{"type", "ScrollRect"}, {"content", "Canvas/List/Content"}}},
                           {content});
    load(json::array({probeObject(), canvas("Canvas", {list})}));
    auto& probe = get<UiProbe>("Game");
    auto& contentRt = rect("Canvas/List/Content");
    EXPECT_NEAR(contentRt.rect().height, 10 * 200 + 9 * 20, 1e-3f);  // fitted to its rows
    auto& sr = get<engine::ScrollRect>("Canvas/List");
    // The vertical position runs from 1 at the top to 0 at the bottom, the opposite way to the
    // anchored y.
    EXPECT_FLOAT_EQ(sr.verticalNormalizedPosition(), 1);

    // The list's top is at 585 + 250 screen pixels; the first row fills its top 100.
    drag({270, 800}, {270, 900});
    // The drag started on the first row's button, but once it scrolls the list that press must not
    // turn into a click.
    EXPECT_EQ(probe.count("onTapped"), 0);
    EXPECT_NEAR(contentRt.anchoredPosition().y, 200, 1e-3f);  // 100 pixels at half scale
    // Moving 2400 pixels up would be 4800 units. The content is 2180 units tall in a 1000 unit
    // window, so it has to stop at 1180.
    drag({270, 600}, {270, 3000}, 8);
    EXPECT_NEAR(contentRt.anchoredPosition().y, 2180 - 1000, 1e-3f);  // held at the bottom
    EXPECT_FLOAT_EQ(sr.verticalNormalizedPosition(), 0);
    // With the list at the bottom, y 600 lies 1650 units below the content's top. Rows start every
    // 220 units, so this is inside the eighth, which runs from 1540 to 1740.
    drag({270, 600}, {270, 604});  // below the threshold: a tap
    EXPECT_EQ(probe.count("onTapped"), 1);
}

class InputFieldTest : public UiFixture {
  public:
    // Builds the field with its label and placeholder as children that fill it. Both are kept out
    // of raycasts, so a tap on the text lands on the field's own image. It may be called again
    // within a test, and each call replaces field_ and empties the list of ended edits.
    void loadField(int limit) {
        json field = rectObject(
            "Name", {{"sizeDelta", {600, 120}}},
            {{{"type", "Image"}},
             {{"type", "InputField"},
              {"characterLimit", limit},
              {"textComponent", "Canvas/Name/Text"},
              {"placeholder", "Canvas/Name/Placeholder"},
              {"onEndEdit", {{{"target", "Game"}, {"method", "onEdited"}}}}}},
            {rectObject("Text", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                        {{{"type", "Text"}, {"raycastTarget", false}}}),
             rectObject("Placeholder", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                        {{{"type", "Text"}, {"text", "Your name"}, {"raycastTarget", false}}})});
        load(json::array({probeObject(), canvas("Canvas", {field})}));
        field_ = &get<engine::InputField>("Canvas/Name");
        ended.clear();
        // Records each finished edit next to the "onEdited" scene binding, so repeated endings
        // show up as extra entries.
        field_->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    }
    // Feeds one tick with text, backspaces and enter. The input must be set before the tick, and
    // the next input frame may begin only after it, or the field would not see what was typed.
    void type(const std::string& text, int backspaces = 0, bool submit = false) {
        engine::Input::typedText = text;
        engine::Input::backspaces = backspaces;
        engine::Input::submit = submit;
        scene->tick(1.0f / 30);
        engine::Input::beginFrame();
    }
    engine::InputField* field_ = nullptr;
    std::vector<std::string> ended;
};

// Length and deletion are counted in characters, not bytes, and the label may differ from the
// stored text while the caret is shown.
TEST_F(InputFieldTest, TypingEditsTheTextWithinTheLimit) {
    loadField(6);
    auto& label = get<engine::Text>("Canvas/Name/Text");
    auto& placeholder = get<engine::Text>("Canvas/Name/Placeholder");
    EXPECT_TRUE(placeholder.enabled());
    type("ignored");  // not focused yet
    EXPECT_EQ(field_->text, "");

    tap(kCentre);
    // Stops the test when the field has no focus, as the typing below would then have nowhere to
    // go.
    ASSERT_TRUE(field_->isFocused());
    EXPECT_EQ(engine::ui::FocusedInputField(*scene), field_);
    struct Step {
        std::string typed;
        int backspaces;
        std::string expect;
    };
    // The steps build on one another. After "Ay<b>", five characters long, "xyz" has room for just
    // its x.
    const Step steps[] = {
        {"Ay\xC5\x9F", 0, "Ay\xC5\x9F"},  // ş is one character of two bytes
        {"", 1, "Ay"},                    // backspace takes the whole character
        {"\t<b>\n", 0, "Ay<b>"},          // control characters are dropped; markup is plain text
        {"xyz", 0, "Ay<b>x"},             // six characters at most
        {"", 10, ""},                     // more backspaces than characters
    };
    for (const Step& s : steps) {
        type(s.typed, s.backspaces);
        EXPECT_EQ(field_->text, s.expect) << s.typed;
    }
    type("Kim");
    // Looks at the first three characters alone, because a caret may follow them while the field
    // is being edited.
    EXPECT_EQ(label.text.substr(0, 3), "Kim");
    EXPECT_FALSE(label.supportRichText);
    EXPECT_FALSE(placeholder.enabled());
    // Changes to the text are not endings; the listener must stay silent until enter or loss of
    // focus.
    EXPECT_TRUE(ended.empty());

    type("", 0, true);  // enter
    EXPECT_FALSE(field_->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Kim"});
    EXPECT_EQ(label.text, "Kim");  // no caret once the edit ends
    EXPECT_EQ(get<UiProbe>("Game").count("onEdited"), 1);
}

// Goes through the ways an edit can end without enter. Each must report the final text exactly
// once, even when the field itself is switched off.
TEST_F(InputFieldTest, TheEditEndsOnceWhenFocusLeaves) {
    struct Case {
        const char* what;
        std::function<void(InputFieldTest&)> leave;
    };
    const Case cases[] = {
        {"tap elsewhere",
         [](InputFieldTest& t) {
             t.tap({20, 20});
         }},
        {"field switched off", [](InputFieldTest& t) { t.find("Canvas/Name")->SetActive(false); }},
        {"code deactivates it", [](InputFieldTest& t) { t.field_->DeactivateInputField(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A limit of 0 does not cut the text: the three letters typed below are all kept.
        loadField(0);
        tap(kCentre);
        type("Ana");
        tap(kCentre);  // tapping the focused field again keeps the edit going
        EXPECT_TRUE(field_->isFocused());
        c.leave(*this);
        // The end of the edit is checked after a full frame, which gives a second report time to
        // show up as another entry.
        frame();
        EXPECT_FALSE(field_->isFocused());
        EXPECT_EQ(ended, std::vector<std::string>{"Ana"});
    }
}

}  // namespace
