#pragma once
// One row of the live feed of ranked games that players have just finished.
#include "platform/core/Component.h"
#include "server/GlobalThreeItem.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

class GlobalThreeItemUI : public engine::Component {
    ENGINE_COMPONENT(GlobalThreeItemUI)
  public:
    engine::Ref<engine::Image> flag;
    engine::Ref<engine::Text> username;
    engine::Ref<engine::Text> date;
    engine::Ref<engine::Text> desc;

    void fields(engine::FieldVisitor& v) override;

    void SetUI(const GlobalThreeItem& item);
};
