#pragma once
// A number label that counts in equal steps from the value it was given last to a new one, showing
// the intermediate values with NumberFormat and the final one as the plain number. A label whose object
// is switched off takes the plain number at once.
#include <string>

#include "platform/core/Component.h"

namespace engine {
class Text;
}

class animatedNumber : public engine::Component {
    ENGINE_COMPONENT(animatedNumber)
  public:
    engine::Ref<engine::Text> Text;
    int CountFPS = 30;
    float Duration = 1;
    std::string NumberFormat = "N0";
    bool useFormat = false;
    // Every "VVV" is replaced by the number.
    std::string formatString;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;

    // The value set last, not the number on screen during a count.
    int Value() const { return _value; }
    void Value(int value);
    void UpdateText(int newValue);
    engine::Sequence CountText(int newValue);
    void setFormat(const std::string& format);
    void updateValue(int val) { _value = val; }

  private:
    int _value = 0;
    engine::SequenceHandle CountingSequence;
    std::string intermediateText(long long v) const;
    std::string finalText(long long v) const;
};
