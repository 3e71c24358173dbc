/*
 * Offers SetValue as a named scene method that makes the label count from its last value to 34.
 */
#include "shell/NumberCounterUpdater.h"

#include "shell/animatedNumber.h"

void NumberCounterUpdater::fields(engine::FieldVisitor& v) {
    v.field("numberText", numberText);
    v.method("SetValue", [this] { SetValue(); });
}

void NumberCounterUpdater::SetValue() {
    numberText->Value(34);
}
