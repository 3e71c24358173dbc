/*
 * Runs the home screen: switches between the menu and game canvases, starts normal and ranked
 * games, and keeps the level, name, leaderboard and loading displays current from events.
 * Subscriptions last from OnEnable to OnDisable. A ranked start by an unregistered player waits in
 * rankedAfterRegistration_ until OnRegisterCompleted starts the game, or OnRegisterFailed or
 * HomeButton drops it. Update runs queued actions, then rebuilds the feed rows if a socket event
 * marked them stale.
 */
#include "shell/main_manager.h"

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/sdk/analytics/Analytics.h"
#include "platform/sdk/device/Device.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/gameManager.h"
#include "puzzle/savedProgress.h"
#include "ranked/GlobalThreeItemUI.h"
#include "ranked/NameChangeManager.h"
#include "ranked/RankManager.h"
#include "ranked/RowList.h"
#include "server/RestAPI.h"
#include "server/SocketManager.h"
#include "shell/popupMessage.h"
#include "shell/soundManager.h"

engine::ActionQueue main_manager::RunOnMainThread;
engine::Event<> main_manager::OnReturnHome;

void main_manager::fields(engine::FieldVisitor& v) {
    v.field("m_popupMessage", m_popupMessage);
    v.field("nameChangeFirstInitContainer", nameChangeFirstInitContainer);
    v.field("menuContainer", menuContainer);
    v.field("gameCanvas", gameCanvas);
    v.field("menuCanvas", menuCanvas);
    v.field("rankedButton", rankedButton);
    v.field("rankedLoading", rankedLoading);
    v.field("ranksLoading", ranksLoading);
    v.field("globalThreeLoading", globalThreeLoading);
    v.field("latestGamesButton", latestGamesButton);
    v.field("startButtonLevelText", startButtonLevelText);
    v.field("rankedButtonLevelText", rankedButtonLevelText);
    v.field("usernameText", usernameText);
    v.field("_openRankList", _openRankList);
    v.field("_deviceRatio", _deviceRatio);
    v.field("exampleGlobalThreeItem", exampleGlobalThreeItem);
    v.method("StartButtonPressed", [this] { StartButtonPressed(); });
    v.method("HomeButton", [this] { HomeButton(); });
    v.method("OnRankedButtonPressed", [this] { OnRankedButtonPressed(); });
    v.method("ratePressed", [this] { ratePressed(); });
}

void main_manager::Awake() {
    _instance = this;
    CheckFirstLogin();
    SetCanvasMatchRatio();
    UpdateUsername();
}

void main_manager::OnEnable() {
    showStoredLevels();
    rankedLoading->SetActive(false);
    // Without a player no leaderboard fetch goes out, so nothing is loading.
    ranksLoading->SetActive(!NameChangeManager::unregistered());
    // Subscribed last: a home screen missing one of its objects fails above and then takes no events,
    // rather than failing inside every raise of them.
    onlineEvents_.clear();
    onlineEvents_.emplace_back(NameChangeManager::OnRegisterCompleted, [this] { OnRegisterCompleted(); });
    onlineEvents_.emplace_back(NameChangeManager::OnRegisterFailed, [this] { OnRegisterFailed(); });
    onlineEvents_.emplace_back(RankManager::OnGlobalThreeListUpdated, [this] { OnGlobalThreeListUpdated(); });
    onlineEvents_.emplace_back(RankManager::OnLatestGamesUpdated, [this] { OnLatestGamesUpdated(); });
    onlineEvents_.emplace_back(SocketManager::OnSocketGameEnd, [this] { OnSocketGameEnd(); });
    onlineEvents_.emplace_back(RestAPI::OnRankUpdated, [this] { OnRankUpdated(); });
    onlineEvents_.emplace_back(RestAPI::OnRankError, [this] { OnRankError(); });
    gameEnd_ = engine::Subscription(gameManager::OnGameEnd, [this](int, bool) { showStoredLevels(); });
}

void main_manager::OnDisable() {
    for (auto& subscription : onlineEvents_) subscription.reset();
    onlineEvents_.clear();
    gameEnd_.reset();
}

void main_manager::Update() {
    // Queued actions go first, so rows that one of them marks stale are rebuilt in the same frame.
    drainMainThreadQueue();
    if (feedRowsStale_) {
        // Cleared before the rebuild, so that a rebuild that throws is not repeated in every later
        // frame.
        feedRowsStale_ = false;
        OnGlobalThreeListUpdated();
    }
}

void main_manager::drainMainThreadQueue() {
    // Continues until the queue is empty, which takes in actions added while it runs.
    while (auto action = RunOnMainThread.tryPop()) {
        if (!*action) continue;
        try {
            (*action)();
        } catch (const std::exception& e) {
            engine::Log::error(std::string("main-thread action failed: ") + e.what());
            // Stops for this frame only. The failed action has already been popped, so the next
            // Update goes on with the ones behind it.
            return;
        } catch (...) {
            engine::Log::error("main-thread action failed");
            return;
        }
    }
}

void main_manager::StartButtonPressed() {
    // The game canvas is already active when OnNormalButton runs, and the menu is switched off
    // last.
    gameCanvas->SetActive(true);
    gameManager::Instance()->OnNormalButton();
    menuCanvas->SetActive(false);
}

void main_manager::OnRankedButtonPressed() {
    if (NameChangeManager::unregistered()) {
        // The server needs a player id for a ranked game: register first, start once registered.
        rankedAfterRegistration_ = retryRegistration(true);
        // The loading sign appears only if a registration is really under way. Otherwise no event
        // would come to take it down again.
        rankedLoading->SetActive(rankedAfterRegistration_);
        return;
    }
    // Only the loading sign changes here; unlike StartButtonPressed, this leaves both canvases as
    // they are.
    gameManager::Instance()->OnRankedButton();
    rankedLoading->SetActive(true);
}

// Null when the container is not set or holds no NameChangeManager; retryRegistration then gives
// up.
NameChangeManager* main_manager::nameDialog() const {
    return nameChangeFirstInitContainer
               ? nameChangeFirstInitContainer->GetComponentInChildren<NameChangeManager>()
               : nullptr;
}

// Returns true only if a request is still pending after the call, which tells the caller that a
// result is yet to come. tellFailure is true after a press of the ranked button and false for the
// quiet retry from HomeButton.
bool main_manager::retryRegistration(bool tellFailure) {
    if (!NameChangeManager::unregistered()) return false;
    NameChangeManager* dialog = nameDialog();
    if (!dialog) return false;
    dialog->RegisterGeneratedName(tellFailure);
    return dialog->registering();
}

void main_manager::OnRegisterFailed() {
    // A failure that no ranked press is waiting for changes nothing on this screen.
    if (!rankedAfterRegistration_) return;
    rankedAfterRegistration_ = false;
    rankedLoading->SetActive(false);
}

void main_manager::HomeButton() {
    gameManager* game = gameManager::Instance();
    // Tested first, before OnReturnHome handlers can change the active mode. A normal game, or no
    // game, sends nothing.
    if (game && game->ActiveGameMode && game->ActiveGameMode->isRanked()) StartCoroutine(RestAPI::EndGame(0));
    gameCanvas->SetActive(false);
    menuCanvas->SetActive(true);
    showStoredLevels();
    rankedLoading->SetActive(false);
    ranksLoading->SetActive(false);
    // Going home drops a ranked start that still waits for registration. Without this, a later
    // success, even that of the retry below, would start a ranked game the player has left behind.
    rankedAfterRegistration_ = false;
    if (OnReturnHome.handlerCount() > 0) OnReturnHome.raise();
    // A registration that failed earlier (no server at start-up) may succeed now; offline play is not
    // interrupted by a message about it.
    retryRegistration(false);
}

void main_manager::OnRegisterCompleted() {
    menuContainer->SetActive(true);
    UpdateUsername();
    // The registration started the leaderboard fetch.
    ranksLoading->SetActive(true);
    if (rankedAfterRegistration_) {
        // Cleared before the start, so that one press starts one game even if a registration
        // completes again.
        rankedAfterRegistration_ = false;
        if (gameManager* game = gameManager::Instance()) game->OnRankedButton();
    }
}

void main_manager::OnGlobalThreeListUpdated() {
    globalThreeLoading->SetActive(false);
    SetGetGlobalThreeList();
}

void main_manager::OnLatestGamesUpdated() {
    latestGamesButton->SetActive(true);
}

void main_manager::OnSocketGameEnd() {
    if (soundManager* sm = soundManager::Instance()) sm->PlayBipSound();
    // Only marks the rows. Update rebuilds them, so several game ends before the next frame cost
    // one rebuild.
    feedRowsStale_ = true;
}

void main_manager::OnRankUpdated() {
    ranksLoading->SetActive(false);
}

void main_manager::OnRankError() {
    // The fetch has ended; a spinner would promise a list that no request is bringing.
    ranksLoading->SetActive(false);
}

void main_manager::SetGetGlobalThreeList() {
    RankManager* ranks = RankManager::Instance();
    auto list = ranks ? ranks->GlobalThreeItems : nullptr;
    // A missing or empty list leaves the rows on screen as they are.
    if (!list || list->empty()) return;
    _globalThreeItems = list;
    // The old rows go first, since the loop below adds a clone for every item and would otherwise
    // lengthen the list on each update.
    RowList::Clear(*exampleGlobalThreeItem);
    for (const GlobalThreeItem& item : *_globalThreeItems) {
        GlobalThreeItemUI* row = RowList::Clone(*exampleGlobalThreeItem);
        row->SetUI(item);
        // Switched on only after SetUI, so that the row does not appear with the contents of the
        // template.
        row->gameObject().SetActive(true);
    }
}

void main_manager::ratePressed() {
    // The active level is part of the event name, such as ratePressed:12 at level 12.
    engine::ProgressionAnalytics::NewDesignEvent("ratePressed:" +
                                                 std::to_string(savedProgress::getActiveLevel()));
    savedProgress::ratePressed();
}

std::string main_manager::userID() {
    return engine::KeyValueStore::instance().GetString("userID", "");
}

void main_manager::CheckFirstLogin() {
    std::string name = engine::KeyValueStore::instance().GetString("userName", "");
    // Both keys are needed: a name stored without an id, or an id without a name, still brings up
    // the dialog. A missing key reads as empty.
    if ((name.empty() || userID().empty()) && nameChangeFirstInitContainer)
        nameChangeFirstInitContainer->SetActive(true);
}

float main_manager::matchForRatio(float ratio) {
    // The ratio is height over width. A screen 1536 wide and 2048 high has 1.333 and gets 1; one
    // of 1080 by 1920 has 1.7778, just above the bound, and gets 0.
    return ratio < 1.777f ? 1.0f : 0.0f;
}

void main_manager::SetCanvasMatchRatio() {
    // Both sides become floats first, as an integer division would turn 2048 / 1536 into 1.
    float ratio = float(engine::Screen::height) / float(engine::Screen::width);
    engine::Log::info("deviceRatio" + engine::fmt::General(ratio));
    for (auto* scaler : engine::FindObjectsOfType<engine::CanvasScaler>(true))
        scaler->matchWidthOrHeight = matchForRatio(ratio);
}

void main_manager::UpdateUsername() {
    usernameText->text = engine::KeyValueStore::instance().GetString("userName", "");
}

void main_manager::showStoredLevels() {
    SetLevelTexts();
    // The ranked button appears from stored level 3 on.
    rankedButton->SetActive(savedProgress::getActiveLevel() > 2);
}

void main_manager::SetLevelTexts() {
    // A stored 0 is shown as Level 1, the same text as a stored 1.
    auto levelText = [](int level) { return "Level " + std::to_string(level == 0 ? 1 : level); };
    startButtonLevelText->text = levelText(savedProgress::getActiveLevel());
    rankedButtonLevelText->text = levelText(savedProgress::GetActiveRankedLevel());
}

std::optional<std::string> main_manager::GetPrettyDate(DateTime d) {
    return GetPrettyDate(d, std::chrono::system_clock::now());
}

// Takes the present moment as an argument, so that the result depends on the two times alone. The
// age is sorted by whole days first and by seconds only within the first day.
std::optional<std::string> main_manager::GetPrettyDate(DateTime d, DateTime nowUtc) {
    using namespace std::chrono;
    double totalSeconds = duration<double>(nowUtc - d).count();
    // Because of the truncation, a time less than a day ahead of nowUtc also gives 0 days, and its
    // negative seconds then read as "just now".
    auto days = static_cast<long long>(totalSeconds / 86400.0);  // truncated toward zero
    auto secs = static_cast<long long>(totalSeconds);
    auto n = [](long long v) { return std::to_string(v); };
    // Ages of 31 whole days or more, and times a full day or more ahead, have no text. 30 days and
    // 23 hours still counts as 30.
    if (days < 0 || days > 30) return std::nullopt;
    // Means an age of 24 to just under 48 hours, not the previous calendar day.
    if (days == 1) return "yesterday";
    if (days == 0) {
        if (secs <= 59) return "just now";
        if (secs <= 119) return "1 minute ago";
        // Integer division rounds down: 150 seconds gives 2 minutes, and 3599 gives 59.
        if (secs <= 3599) return engine::fmt::Format("{0} minutes ago", {n(secs / 60)});
        if (secs <= 7199) return "1 hour ago";
        return engine::fmt::Format("{0} hours ago", {n(secs / 3600)});
    }
    if (days < 7) return engine::fmt::Format("{0} days ago", {n(days)});
    // Rounds up to whole weeks: 7 days gives 13 / 7 = 1, 8 days gives 14 / 7 = 2 and 30 days gives
    // 36 / 7 = 5.
    return engine::fmt::Format("{0} weeks ago", {n((days + 6) / 7)});
}

engine::GameObject* main_manager::initPopupMessage(const std::string& text, engine::Vector2 pos) {
    engine::GameObject& tpl = m_popupMessage->gameObject();
    engine::GameObject* clone = engine::Instantiate(tpl, engine::Vector3{pos.x, pos.y, 0},
                                                    engine::Quaternion::identity(), tpl.parent());
    if (auto* msg = clone->GetComponent<popupMessage>()) msg->initPopupMessage(text);
    // On a RectTransform the same numbers are applied again as the anchored position, which takes
    // the place of the position given to Instantiate.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&clone->transform()))
        rect->setAnchoredPosition(pos);
    // Comes last, so that the message shows only once its text and place are set.
    clone->SetActive(true);
    return clone;
}

void main_manager::TriggerVibration() {
    StartCoroutine(Vibrate());
}

// Gives two pulses 0.1 seconds apart. The wait between them makes this a coroutine, which
// TriggerVibration starts for callers that are not coroutines themselves.
engine::Sequence main_manager::Vibrate() {
    engine::Log::info("Vibration has Started");
    engine::Device::vibrate();
    co_await engine::WaitForSeconds(0.1f);
    engine::Device::vibrate();
    engine::Log::info("Vibration has Ended");
}
