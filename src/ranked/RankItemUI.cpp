#include "ranked/RankItemUI.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void RankItemUI::fields(engine::FieldVisitor& v) {
    v.field("username", username);
    v.field("score", score);
    v.field("rank", rank);
    v.field("flag", flag);
}

std::string RankItemUI::ScoreText(const std::string& rankedScore) {
    const char* begin = rankedScore.c_str();
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(begin, &end);
    bool whole = end != begin && *end == '\0' && errno == 0 && std::isfinite(value);
    // Only plain decimals: strtod would also take hex and "inf"/"nan" spellings.
    for (char c : rankedScore)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            whole = false;
    if (!whole) return "0";
    return engine::fmt::N0(std::nearbyint(value));  // the default rounding mode sends halves to the even side
}

void RankItemUI::SetUI(const User& user, int index) {
    username->text = user.Username;
    score->text = ScoreText(user.RankedScore);
    rank->text = std::to_string(index + 1);
    engine::Sprite sprite = user.GetCountrySprite();
    flag->sprite = sprite;
    // Without a sprite an image draws a plain rectangle; a row without a country shows no flag.
    flag->color.a = sprite ? 1.0f : 0.0f;
}
