#pragma once
// The floating-message template; every message on screen is a clone of it.
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class popupMessage : public engine::Component {
    ENGINE_COMPONENT(popupMessage)
  public:
    engine::Ref<engine::Text> desc;

    void fields(engine::FieldVisitor& v) override;

    void initPopupMessage(const std::string& text);
};
