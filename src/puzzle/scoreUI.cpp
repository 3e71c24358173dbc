/*
 * Fills both texts of the score popup and leaves one of them visible.
 */
#include "puzzle/scoreUI.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void scoreUI::fields(engine::FieldVisitor& v) {
    v.field("comboText", comboText);
    v.field("scoreText", scoreText);
}

void scoreUI::showScoreUI(int score, int comboCount) {
    if (scoreText) scoreText->text = "+" + std::to_string(score);
    // A count of 3 shows Combo3X and hides the points; a count of 1 with a score of 10 shows +10.
    bool combo = comboCount >= 2;
    if (comboText) {
        if (combo) comboText->text = "Combo" + std::to_string(comboCount) + "X";
        comboText->gameObject().SetActive(combo);
    }
    if (scoreText) scoreText->gameObject().SetActive(!combo);
}
