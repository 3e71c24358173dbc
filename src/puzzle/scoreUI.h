#pragma once
// The floating score popup: a combo line or the points.
#include "platform/core/Component.h"

namespace engine {
class Text;
}

class scoreUI : public engine::Component {
    ENGINE_COMPONENT(scoreUI)
  public:
    engine::Ref<engine::Text> comboText;
    engine::Ref<engine::Text> scoreText;

    void fields(engine::FieldVisitor& v) override;

    void showScoreUI(int score, int comboCount);
};
