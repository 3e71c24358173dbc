#include "ranked/RankItemUI.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void RankItemUI::fields(engine::FieldVisitor& v) {
    v.field("username", username);
    v.field("score", score);
    v.field("rank", rank);
    v.field("flag", flag);
    v.field("ownHighlight", ownHighlight);
}

namespace {
// Digits of a plain decimal number ("-12.5", "3e4", "1520"): sign, digits without the point, and where
// the point falls among them. Hex, "inf" and "nan" spellings and stray characters are no number here.
struct Decimal {
    bool negative = false;
    std::string digits;
    long point = 0;
};

std::optional<Decimal> parseDecimal(std::string_view s) {
    Decimal d;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.negative = s[i++] == '-';
    size_t before = 0, after = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++before) d.digits += s[i];
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++after)
            d.digits += s[i];
    if (before + after == 0) return std::nullopt;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) negativeExponent = s[i++] == '-';
        size_t first = i;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000L);
        if (i == first) return std::nullopt;
        if (negativeExponent) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    d.point = long(before) + exponent;
    return d;
}

// 1234567 as "1,234,567".
std::string grouped(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string RankItemUI::ScoreText(const std::string& rankedScore) {
    auto d = parseDecimal(rankedScore);
    // Far beyond any score, and too long to show.
    if (!d || d->point > 400) return "0";
    // Worked on the digits, so a score beyond what a double holds exactly keeps every digit.
    std::string whole, fraction;
    if (d->point <= 0) {
        fraction = std::string(size_t(std::min(-d->point, 2L)), '0') + d->digits;
    } else if (size_t(d->point) >= d->digits.size()) {
        whole = d->digits + std::string(size_t(d->point) - d->digits.size(), '0');
    } else {
        whole = d->digits.substr(0, size_t(d->point));
        fraction = d->digits.substr(size_t(d->point));
    }
    if (whole.empty()) whole = "0";
    bool up = false;
    if (!fraction.empty() && fraction[0] >= '5') {
        bool exactHalf = fraction[0] == '5' && fraction.find_first_not_of('0', 1) == std::string::npos;
        up = !exactHalf || (whole.back() - '0') % 2 == 1;  // a half goes to the even neighbour
    }
    if (up) {
        size_t i = whole.size();
        while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
        if (i == 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[i - 1];
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    return (d->negative && whole != "0" ? "-" : "") + grouped(whole);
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

void RankItemUI::MarkOwn(bool own) {
    if (ownHighlight) ownHighlight->SetActive(own);
}
