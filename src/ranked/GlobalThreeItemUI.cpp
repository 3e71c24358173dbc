/*
 * Copies one feed item into the row's labels and flag. A missing date leaves its label empty, and
 * without a country sprite the flag is made fully transparent.
 */
#include "ranked/GlobalThreeItemUI.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void GlobalThreeItemUI::fields(engine::FieldVisitor& v) {
    v.field("flag", flag);
    v.field("username", username);
    v.field("date", date);
    v.field("desc", desc);
}

void GlobalThreeItemUI::SetUI(const GlobalThreeItem& item) {
    username->text = item.User.Username;
    date->text = item.Date.value_or("");
    desc->text = item.GetDescription();
    engine::Sprite sprite = item.User.GetCountrySprite();
    flag->sprite = sprite;
    flag->color.a = sprite ? 1.0f : 0.0f;
}
