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

    // Registers a generated name without showing the dialog, unless a player is stored or such a
    // registration is under way; a taken name draws another. A failure shows "Connection Error!" only
    // with `tellFailure` and raises OnRegisterFailed either way.
    void RegisterGeneratedName(bool tellFailure);
    bool registering() const { return registering_; }
    // Raised when a registration of a generated name ends without a player.
    static engine::Event<> OnRegisterFailed;
    // No player on this device yet: no stored name or no stored id.
    static bool unregistered();

    // Length in 16-bit text units, the way the server counts a name.
    static size_t Utf16Length(const std::string& utf8);

  private:
    enum class Outcome { Registered, Taken, Failed };
    void showMessage(const std::string& text);
    engine::Sequence registerGenerated(bool tellFailure);
    engine::Sequence registration(std::string name, bool generated, bool tellFailure);
    bool registering_ = false;
    Outcome outcome_ = Outcome::Failed;
};
