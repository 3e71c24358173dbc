#include "ranked/NameChangeManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/net/Json.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ranked/RankManager.h"
#include "server/CoroutineWithData.h"
#include "server/RestAPI.h"
#include "shell/main_manager.h"

engine::Event<> NameChangeManager::OnRegisterCompleted;
engine::Event<> NameChangeManager::OnRegisterFailed;

namespace {
// Generated names drawn before a registration gives up on a server that reports every one taken.
constexpr int kGeneratedNameTries = 5;
}  // namespace

void NameChangeManager::fields(engine::FieldVisitor& v) {
    v.field("usernameText", usernameText);
    v.field("input", input);
    v.method("ApplyPressed", [this] { ApplyPressed(); });
    v.method("CreateRandomUserName", [this] { CreateRandomUserName(); });
}

void NameChangeManager::OnEnable() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!engine::KeyValueStore::instance().GetString("userName", "").empty()) {
        // A dialog hidden by an earlier silent registration is shown as a form when opened again.
        if (group) {
            group->alpha = 1;
            group->blocksRaycasts = true;
        }
        return;
    }
    // Invisible, and letting taps through, so the home menu stays usable while this runs or after it fails.
    if (group) {
        group->alpha = 0;
        group->blocksRaycasts = false;
    }
    RegisterGeneratedName(true);
}

bool NameChangeManager::unregistered() {
    auto& store = engine::KeyValueStore::instance();
    return store.GetString("userName", "").empty() || store.GetString("userID", "").empty();
}

void NameChangeManager::RegisterGeneratedName(bool tellFailure) {
    if (registering_ || !engine::KeyValueStore::instance().GetString("userName", "").empty()) return;
    StartCoroutine(registerGenerated(tellFailure));
}

engine::Sequence NameChangeManager::registerGenerated(bool tellFailure) {
    registering_ = true;
    // Reset however the sequence ends, also when the dialog is switched off while it waits.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{registering_};
    outcome_ = Outcome::Taken;
    for (int i = 0; i < kGeneratedNameTries && outcome_ == Outcome::Taken; ++i) {
        int n = engine::Random::Range(100000, 1000000);
        co_await registration("Android" + std::to_string(n), true, tellFailure);
    }
    if (outcome_ == Outcome::Taken && tellFailure) showMessage("Connection Error!");
    if (outcome_ != Outcome::Registered) OnRegisterFailed.raise();
}

void NameChangeManager::ApplyPressed() {
    // The label shows the caret while the field has the focus; the name is the text without it.
    if (input) input->DeactivateInputField();
    StartCoroutine(BeginToChangeName(usernameText ? usernameText->text : ""));
}

void NameChangeManager::CreateRandomUserName() {
    std::string name = "User" + std::to_string(engine::Random::Range(10000, 100000));
    if (usernameText) usernameText->text = name;
    if (input) {
        input->text = name;
        input->refreshLabels();
        input->ActivateInputField();
    }
}

size_t NameChangeManager::Utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        units += c >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
    }
    return units;
}

void NameChangeManager::showMessage(const std::string& text) {
    main_manager* mm = main_manager::Instance();
    if (!mm) return;
    engine::GameObject* msg = mm->initPopupMessage(text, {0, float(engine::Screen::height) / -3.3f});
    engine::Destroy(msg, 2.5f);
}

engine::Sequence NameChangeManager::BeginToChangeName(std::string p_username) {
    return registration(std::move(p_username), false, true);
}

engine::Sequence NameChangeManager::registration(std::string p_username, bool generated, bool tellFailure) {
    outcome_ = Outcome::Failed;
    if (Utf16Length(p_username) <= 3) {
        showMessage("Username is too short!");
        engine::Log::info("Username is too short");
        co_return;
    }
    CoroutineWithData cd(this, RestAPI::RegisterUser(p_username));
    co_await cd.coroutine;
    auto reply = cd.resultAs<engine::Json>();
    if (!reply) {
        if (tellFailure) showMessage("Connection Error!");
        co_return;
    }
    if (reply->contains("message") && (*reply)["message"] == "usernameExists") {
        // A generated name the player never saw is not worth a message; another is drawn.
        if (!generated) showMessage("Username already exist!");
        engine::Log::info("Username already exists");
        outcome_ = Outcome::Taken;
        co_return;
    }
    auto id = reply->contains("_id") ? engine::jsonToText((*reply)["_id"]) : std::nullopt;
    auto name = reply->contains("username") ? engine::jsonToText((*reply)["username"]) : std::nullopt;
    if (!id || id->empty() || !name || name->empty()) {
        // Storing half a player would leave ranked requests failing with no way to register again.
        engine::Log::warning("registration reply not read: no \"_id\" or \"username\"");
        if (tellFailure) showMessage("Connection Error!");
        co_return;
    }
    engine::Log::info("Username Changed " + *name);
    auto& store = engine::KeyValueStore::instance();
    store.SetString("userID", *id);
    store.SetString("userName", *name);
    store.Save();
    outcome_ = Outcome::Registered;
    if (RankManager* ranks = RankManager::Instance()) ranks->GetRanks();
    OnRegisterCompleted.raise();
    gameObject().SetActive(false);
}
