/*
 * Applies a grade to four images it only refers to: setSprites changes the pictures and show
 * switches the objects on, so a badge can be prepared while hidden. Neither switches anything off,
 * so the caller must hide leftover plus signs first.
 */
#include "shell/GradeBadge.h"

#include "platform/core/GameObject.h"

void GradeBadge::setSprites(const Family& family, int plusses) const {
    root.sprite = family.background;
    letter.sprite = family.letter;
    if (plusses >= 1) plus.sprite = family.plus;
    if (plusses >= 2) plusPlus.sprite = family.plus;
}

void GradeBadge::show(int plusses) const {
    root.gameObject().SetActive(true);
    letter.gameObject().SetActive(true);
    if (plusses >= 1) plus.gameObject().SetActive(true);
    if (plusses >= 2) plusPlus.gameObject().SetActive(true);
}
