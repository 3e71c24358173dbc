#pragma once
// The name dialog. Switched on while no name is stored, it registers a generated name at once without
// showing itself; otherwise the player types or draws a name and applies it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace engine {
class Text;
class InputField;
}  // namespace engine

class NameChangeManager : public engine::Component {
    ENGINE_COMPONENT(NameChangeManager)
  public:
    engine::Ref<engine::Text> usernameText;
    engine::Ref<engine::InputField> input;
    static engine::Event<> OnRegisterCompleted;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;

    void ApplyPressed();
    void CreateRandomUserName();
    engine::Sequence BeginToChangeName(std::string p_username);

    // Length in 16-bit text units, the way the server counts a name.
    static size_t Utf16Length(const std::string& utf8);

  private:
    void showMessage(const std::string& text);
};
