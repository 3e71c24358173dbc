/*
 * Puts a caller's text into the label bound to desc.
 */
#include "shell/popupMessage.h"

#include "platform/ui/Text.h"

void popupMessage::fields(engine::FieldVisitor& v) {
    v.field("desc", desc);
}

void popupMessage::initPopupMessage(const std::string& text) {
    desc->text = text;
}
