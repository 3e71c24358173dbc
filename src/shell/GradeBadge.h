#pragma once
// The grade badge of both results screens: a background and a letter of the A or the B family, with up
// to two plus signs.
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

struct GradeBadge {
    engine::Image& root;
    engine::Image& letter;
    engine::Image& plus;
    engine::Image& plusPlus;

    struct Family {
        const engine::Sprite& background;
        const engine::Sprite& letter;
        const engine::Sprite& plus;
    };
    // Sets the family's sprites; plus signs beyond `plusses` keep the sprites they had.
    void setSprites(const Family& family, int plusses) const;
    // Shows the background, the letter and `plusses` plus signs (0 to 2).
    void show(int plusses) const;
};
