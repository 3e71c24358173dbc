#include "shell/popupMessage.h"

ENGINE_REGISTER(popupMessage)

void popupMessage::fields(engine::FieldVisitor&) {}

void popupMessage::initPopupMessage(const std::string&) {}
