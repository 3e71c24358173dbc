/*
 * Value hands a new number to UpdateText, which stops a running count and starts another, or
 * writes the text directly on an inactive object. CountText steps from the stored value to the
 * target and ends with finalText. Both text helpers put the number into formatString when
 * useFormat is set.
 */
#include "shell/animatedNumber.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

void animatedNumber::fields(engine::FieldVisitor& v) {
    v.field("Text", Text);
    v.field("CountFPS", CountFPS);
    v.field("Duration", Duration);
    v.field("NumberFormat", NumberFormat);
    v.field("_value", _value);
    v.field("useFormat", useFormat);
    v.field("formatString", formatString);
}

void animatedNumber::Awake() {
    Text = GetComponent<engine::Text>();
}

void animatedNumber::Value(int value) {
    // CountText takes the old _value as its starting point, so the new one is stored only after
    // the count has been started.
    UpdateText(value);
    _value = value;
}

void animatedNumber::UpdateText(int newValue) {
    if (CountingSequence) {
        StopCoroutine(CountingSequence);
        CountingSequence = {};
    }
    if (gameObject().activeInHierarchy()) {
        CountingSequence = StartCoroutine(CountText(newValue));
    } else if (Text) {
        Text->text = std::to_string(newValue);
    }
}

engine::Sequence animatedNumber::CountText(int newValue) {
    const float wait = 1.0f / float(CountFPS);
    // 64-bit arithmetic keeps target - prev from overflowing when the two ints lie far apart.
    long long prev = _value;
    const long long target = newValue;
    const double a = double(target - prev) / (double(Duration) * double(CountFPS));
    // Rounds away from zero, so that a nonzero difference moves by at least 1 per tick and the
    // loops end. With the default 30 ticks over 1 second, 0 to 100 gives 3.33, hence steps of 4
    // and 25 ticks.
    const long long step = target >= prev ? (long long)std::ceil(a) : (long long)std::floor(a);
    while (prev < target) {
        prev = std::min(prev + step, target);
        Text->text = intermediateText(prev);
        co_await engine::WaitForSeconds(wait);
    }
    // The step is negative here, so max is what stops it at the target. At most one of the two
    // loops runs.
    while (prev > target) {
        prev = std::max(prev + step, target);
        Text->text = intermediateText(prev);
        co_await engine::WaitForSeconds(wait);
    }
    Text->text = finalText(target);
}

void animatedNumber::setFormat(const std::string& format) {
    useFormat = true;
    formatString = format;
}

std::string animatedNumber::intermediateText(long long v) const {
    std::string number;
    if (NumberFormat == "N0")
        number = engine::fmt::N0(int64_t(v));
    else if (NumberFormat == "F2")
        number = engine::fmt::F2(double(v));
    else
        number = std::to_string(v);
    return useFormat ? engine::fmt::ReplaceAll(formatString, "VVV", number) : number;
}

std::string animatedNumber::finalText(long long v) const {
    std::string number = std::to_string(v);
    return useFormat ? engine::fmt::ReplaceAll(formatString, "VVV", number) : number;
}
