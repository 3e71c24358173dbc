/*
 * Checks three pieces of screen layout against known numbers: resizing a rectangle about its
 * pivot, projecting a collider's bounds to pixels, and the score popup's choice between combo line
 * and points. Each case builds a small scene of its own without the board, so its objects do not
 * carry over to the next one.
 */
#include "puzzle/canvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/math/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "puzzle/scoreUI.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

TEST(CanvasGeometry, SetSizeAroundPivotKeepsThePivotInPlace) {
    struct Case {
        Vector2 pivot, size;
        Vector2 offsetMin, offsetMax;  // expected, from a 100 x 100 rectangle at offsets (-50,-50)..(50,50)
    } cases[] = {
        {{0.5f, 0.5f}, {150, 150}, {-75, -75}, {75, 75}},
        {{0, 0}, {150, 120}, {-50, -50}, {100, 70}},
        {{1, 1}, {50, 50}, {0, 0}, {50, 50}},
        {{0.5f, 0.5f}, {100, 100}, {-50, -50}, {50, 50}},
    };
    for (auto& c : cases) {
        engine::Scene scene;
        GameObject* o = scene.createObject("Mask", nullptr, "RectTransform");
        auto& rt = static_cast<RectTransform&>(o->transform());
        rt.setSizeDelta({100, 100});
        rt.setPivot({0.5f, 0.5f});
        rt.setOffsetMin({-50, -50});
        rt.setOffsetMax({50, 50});
        rt.setPivot(c.pivot);
        // Set again after the pivot change, so that each case starts from the same -50..50
        // rectangle whatever the new pivot did to the offsets.
        rt.setOffsetMin({-50, -50});
        rt.setOffsetMax({50, 50});
        // With pivot (0,0) the lower left corner stays at (-50,-50) and a size of 150 x 120 puts
        // the upper right at (100,70). With pivot (1,1) the upper right stays at (50,50) and
        // shrinking to 50 x 50 brings the lower left to (0,0).
        SetSizeAroundPivot(rt, c.size);
        EXPECT_NEAR(rt.offsetMin().x, c.offsetMin.x, 1e-3f);
        EXPECT_NEAR(rt.offsetMin().y, c.offsetMin.y, 1e-3f);
        EXPECT_NEAR(rt.offsetMax().x, c.offsetMax.x, 1e-3f);
        EXPECT_NEAR(rt.offsetMax().y, c.offsetMax.y, 1e-3f);
        EXPECT_NEAR(rt.sizeDelta().x, c.size.x, 1e-3f);
        EXPECT_NEAR(rt.sizeDelta().y, c.size.y, 1e-3f);
    }
}

TEST(CanvasGeometry, ColliderRectIsCentredOnTheProjectedBoundsCentre) {
    engine::Scene scene;
    scene.beginBuild();
    GameObject* cam = scene.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    GameObject* box = scene.createObject("Box");
    box->transform().setPosition({0, 0, 10});
    auto* collider = box->AddComponent<engine::BoxCollider>();
    collider->size = {2, 2, 2};
    scene.endBuild();
    engine::Screen::width = 540;
    engine::Screen::height = 1170;
    engine::Rect r = GetColliderScreenRect(*collider, nullptr);
    // Half of 540 and of 1170: x and y of the returned rectangle hold its centre, not a corner.
    EXPECT_NEAR(r.x, 270, 0.01f);
    EXPECT_NEAR(r.y, 585, 0.01f);
    // The near face (z 9) spans the widest: 2 units at distance 9 with a 60-degree vertical view.
    float pxPerUnit = 1170 / (2 * 9 * std::tan(30 * 3.14159265f / 180));
    // About 112.6 pixels per unit gives a width near 225. Measuring the far face at z 11 would
    // give about 184, so the tolerance tells the two apart.
    EXPECT_NEAR(r.width, 2 * pxPerUnit, 0.5f);
    EXPECT_NEAR(r.height, 2 * pxPerUnit, 0.5f);
}

// The combo line replaces the points from a combo of 2 upwards; a combo of 0 or 1 shows the
// points.
TEST(ScorePopup, ComboLineOrPoints) {
    struct Case {
        int score, combo;
        bool comboShown;
        const char* comboText;
        const char* scoreText;
    } cases[] = {{50, 0, false, "", "+50"},
                 {600, 2, true, "Combo2X", "+600"},
                 {12150, 9, true, "Combo9X", "+12150"},
                 {150, 1, false, "", "+150"}};
    for (auto& c : cases) {
        engine::Scene scene;
        scene.beginBuild();
        GameObject* root = scene.createObject("ScoreEffect");
        auto* ui = root->AddComponent<scoreUI>();
        ui->comboText = scene.createObject("ComboText", root)->AddComponent<engine::Text>();
        ui->scoreText = scene.createObject("ScoreText", root)->AddComponent<engine::Text>();
        scene.endBuild();
        ui->showScoreUI(c.score, c.combo);
        EXPECT_EQ(ui->comboText->gameObject().activeSelf(), c.comboShown);
        EXPECT_EQ(ui->scoreText->gameObject().activeSelf(), !c.comboShown);
        if (c.comboShown) {
            EXPECT_EQ(ui->comboText->text, c.comboText);
        }
        // Checked in both cases, because the points text is filled in even while its object is
        // hidden.
        EXPECT_EQ(ui->scoreText->text, c.scoreText);
    }
}

}  // namespace
