/*
 * Runs a game from the choice of mode to its results. StartGame prepares the trees and picks a
 * level object, then startLevel fills the board with birds and starts a one-second countdown.
 * Released birds are collected until their number matches the birds on the board, which starts a
 * delayed completion; a countdown that reaches zero first ends the game as a loss. The counter
 * _board changes with each new game and each return home, so a coroutine that finishes late can
 * tell that its board is gone. Ranked games also wait for the game server before they start and
 * before their results appear.
 */
#include "puzzle/gameManager.h"

#include <algorithm>

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/net/Json.h"
#include "platform/sdk/analytics/Analytics.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Text.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/Level.h"
#include "puzzle/Tree.h"
#include "puzzle/canvasGeometry.h"
#include "puzzle/combo_manager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/savedProgress.h"
#include "puzzle/scoreUI.h"
#include "puzzle/slotPlanner.h"
#include "puzzle/tapManager.h"
#include "puzzle/tutorialManager.h"
#include "puzzle/tutorialMission.h"
#include "ranked/RankedFinishManager.h"
#include "server/CoroutineWithData.h"
#include "server/EndGameResult.h"
#include "server/RestAPI.h"
#include "services/AdsManager.h"
#include "services/RemoteConfig.h"
#include "shell/animatedNumber.h"
#include "shell/main_manager.h"
#include "shell/soundManager.h"
#include "shell/ui_manager.h"

void gameManager::fields(engine::FieldVisitor& v) {
    v.field("GameModes", GameModes);
    // The optional is visited in write mode and when it holds a value, so reading never creates a
    // mode here.
    if (v.mode() == engine::FieldVisitor::Mode::Write && ActiveGameMode)
        v.field("ActiveGameMode", *ActiveGameMode);
    v.field("isGameFinished", isGameFinished);
    v.field("activeLeftTree", activeLeftTree);
    v.field("activeRightTree", activeRightTree);
    v.field("leftTreeBase", leftTreeBase);
    v.field("rightTreeBase", rightTreeBase);
    v.field("confettiEffects", confettiEffects);
    v.field("timeText", timeText);
    v.field("scoreText", scoreText);
    v.field("timerText", timerText);
    v.field("leftBarBg", leftBarBg);
    v.field("rightBarBg", rightBarBg);
    v.field("activeShufflePopup", activeShufflePopup);
    v.field("activeLevelNumber", activeLevelNumber);
    v.field("activeScore", activeScore);
    v.field("activeLevel", activeLevel);
    v.field("time", time);
    v.field("levels", levels);
    v.field("bornPlaces", bornPlaces);
    v.field("freedomPlaces", freedomPlaces);
    v.field("groupCount", groupCount);
    v.field("shuffleActive", shuffleActive);
    v.field("allBranches", allBranches);
    v.field("branches", branches);
    v.field("birds", birds);
    v.field("releasedBirds", releasedBirds);
    v.field("tutorials", tutorials);
    v.field("_isGamePaused", _isGamePaused);
    v.field("_rankedTimerValue", _rankedTimerValue);
    v.field("_updateRankTimer", _updateRankTimer);
    // The countdown is started and cancelled by this string, so the name must match the one in
    // startLevel, pauseTimer and resumeTimer.
    v.method("updateTime", [this] { updateTime(); });
    v.method("nextLevelButtonAction", [this] { nextLevelButtonAction(); });
    v.method("OnNormalButton", [this] { OnNormalButton(); });
    v.method("OnRankedButton", [this] { OnRankedButton(); });
    v.method("addBranchClicked", [this] { addBranchClicked(); });
    v.method("shuffleClicked", [this] { shuffleClicked(); });
    v.method("AddTimeClicked", [this] { AddTimeClicked(); });
}

void gameManager::Awake() {
    _instance = this;
}

void gameManager::OnEnable() {
    returnHome_ = engine::Subscription(main_manager::OnReturnHome, [this] { OnReturnHome(); });
}

void gameManager::OnDisable() {
    returnHome_.reset();
}

void gameManager::Update() {
    if (_updateRankTimer) UpdateRankedTimer();
}

// ---- Game flow ----

void gameManager::OnNormalButton() {
    // Level -1 stands for the mode's own last level; StartGame resolves it.
    OnStartAction(GameMode::GameType::normal, -1);
}

void gameManager::OnStartAction(GameMode::GameType gameType, int levelNo) {
    if (main_manager* mm = main_manager::Instance()) {
        if (mm->gameCanvas) mm->gameCanvas->SetActive(true);
        if (mm->menuCanvas) mm->menuCanvas->SetActive(false);
    }
    // A win still waiting out its delay must be finished before StartGame replaces ActiveGameMode,
    // or it would be credited to the new mode.
    completeLeftGame();
    auto mode = std::find_if(GameModes.begin(), GameModes.end(),
                             [&](const GameMode& m) { return m.gameType == gameType; });
    // A mode missing from GameModes still starts, built from its type alone.
    StartGame(mode != GameModes.end() ? *mode : GameMode{gameType}, levelNo);
}

void gameManager::StartGame(GameMode gameMode, int levelNO) {
    isGameFinished = false;
    ActiveGameMode = gameMode;
    // From here on, completions and server replies that belong to an earlier board no longer match
    // and open no results.
    ++_board;
    if (!engine::ProgressionAnalytics::IsInitialized()) engine::ProgressionAnalytics::Initialize();
    if (levelNO == -1) levelNO = gameMode.GetLastLevel();
    activeLevelNumber = levelNO;
    // The missions' target slots fit only a fresh level-0 board, so each one is guided from the start.
    if (activeLevelNumber == 0)
        if (tutorialManager* tutorial = gamePlayTutorial()) tutorial->rewind();
    allBranches.clear();

    // Levels 0 to 2 use the base trees themselves. From level 3 on, the game plays on clones and
    // the base trees are hidden, so they stay unchanged as templates for the next clone.
    if (activeLevelNumber < 3) {
        for (auto& base : {leftTreeBase, rightTreeBase}) {
            if (!base) continue;
            base->gameObject().SetActive(true);
            allBranches.insert(allBranches.end(), base->branches.begin(), base->branches.end());
        }
    } else {
        if (activeLeftTree) {
            engine::Destroy(&activeLeftTree->gameObject());
            if (activeRightTree) engine::Destroy(&activeRightTree->gameObject());
        }
        auto cloneTree = [](const engine::Ref<Tree>& base) -> Tree* {
            if (!base) return nullptr;
            engine::Transform& t = base->transform();
            engine::GameObject* clone = engine::Instantiate(base->gameObject(), t.position(), t.rotation());
            // The base may still be hidden from the previous generated level, so the clone is
            // switched on explicitly.
            clone->SetActive(true);
            return clone->GetComponent<Tree>();
        };
        activeLeftTree = cloneTree(leftTreeBase);
        activeRightTree = cloneTree(rightTreeBase);
        if (leftTreeBase) leftTreeBase->gameObject().SetActive(false);
        if (rightTreeBase) rightTreeBase->gameObject().SetActive(false);
    }

    // The search runs while the list is empty; later games reuse it. Sorting by sibling index
    // makes the level order follow the scene hierarchy instead of the order of the search.
    if (levels.empty()) {
        std::vector<Level*> found = engine::FindObjectsOfType<Level>();
        std::stable_sort(found.begin(), found.end(), [](Level* a, Level* b) {
            return a->transform().GetSiblingIndex() < b->transform().GetSiblingIndex();
        });
        levels.assign(found.begin(), found.end());
    }
    // For cloned trees allBranches is still empty at this point, so flyBirds collects and hides
    // their branches itself.
    deactivateAllBranches();
    if (!levels.empty()) {
        // With three level objects, level 1 uses index 1, while level 2 and everything after it
        // use index 2. The list is not empty here, so the upper bound cannot drop below the lower
        // one, which std::clamp requires.
        int index = std::clamp(activeLevelNumber, 0, std::min(2, int(levels.size()) - 1));
        startLevel(levels[size_t(index)].get());
    } else {
        engine::Log::error("no level objects in the scene");
    }

    engine::ProgressionAnalytics::NewProgressionEvent(engine::ProgressionAnalytics::Status::Start,
                                                      std::to_string(activeLevelNumber));
    OnGameStart.raise(activeLevelNumber, gameMode.isRanked());

    ui_manager* ui = ui_manager::Instance();
    auto setGroup = [](const engine::Ref<engine::Text>& label, bool on) {
        if (label && label->gameObject().parent()) label->gameObject().parent()->SetActive(on);
    };
    auto setBottom = [](const engine::Ref<engine::RectTransform>& bar, float bottom) {
        if (!bar) return;
        engine::Vector2 o = bar->offsetMin();
        bar->setOffsetMin({o.x, bottom});
    };
    bool ranked = gameMode.isRanked();
    setGroup(scoreText, !ranked);
    // Ranked games hide the score and timer groups, and the bottom offset of both side bars goes
    // from 1.5 to 52.
    setBottom(leftBarBg, ranked ? 52.0f : 1.5f);
    setGroup(timerText, !ranked);
    setBottom(rightBarBg, ranked ? 52.0f : 1.5f);
    if (ui && ui->rankedTimerText) ui->rankedTimerText->gameObject().SetActive(ranked);
    if (ranked) _rankedTimerValue = 0;
    _updateRankTimer = ranked;

    if (ui) {
        if (ui->levelText) ui->levelText->text = "Lv. #" + std::to_string(activeLevelNumber);
        ui->SetBottomBar();
    }
    if (main_manager* mm = main_manager::Instance()) mm->TriggerVibration();
}

// Resets the score and the bird lists before the layout fills them again. Both layouts also set
// time from the number of birds, so they have to run before the countdown starts.
void gameManager::startLevel(Level* level) {
    engine::Log::info("starting level " + (level ? level->gameObject().name : std::string("(none)")));
    activeScore = 0;
    activeLevel = level;
    birds.clear();
    releasedBirds.clear();
    if (level) groupCount = level->groupCount;
    if (level && (level->isTutorialLevel() || level->isLearningLevel()))
        loadPreDefinedLevel();
    else
        flyBirds();
    // Cancelling first keeps a countdown left from an earlier game from running beside the new
    // one, which would take two seconds off per second.
    pauseTimer();
    // The first tick has no delay, so a board of 12 birds gets 84 seconds and the label starts at
    // 83.
    InvokeRepeating("updateTime", 0, 1);
    _isGamePaused = false;
}

void gameManager::pauseTimer() {
    CancelInvoke("updateTime");
    _isGamePaused = true;
}

void gameManager::resumeTimer() {
    // Cancelling before starting makes repeated calls harmless to the pace: one countdown runs,
    // not several. The restart ticks at once, so each resume costs one second.
    CancelInvoke("updateTime");
    InvokeRepeating("updateTime", 0, 1);
    _isGamePaused = false;
}

void gameManager::updateTime() {
    updateScore(false);
    time = time - 1;
    if (timeText) timeText->text = engine::fmt::MinutesSeconds(std::max(time, 0));
    // The countdown stops at zero in any case, but a game already won and waiting for its results
    // is not turned into a loss.
    if (time > 0) return;
    pauseTimer();
    if (isGameFinished) return;
    showTimeEndPopUp();
    engine::ProgressionAnalytics::NewProgressionEvent(engine::ProgressionAnalytics::Status::Fail,
                                                      std::to_string(savedProgress::getActiveLevel()));
}

void gameManager::checkGameFinish() {
    // Comparing the counts is enough because addReleasedBird keeps a bird from being entered
    // twice. The flag is set before the delay starts, so another release cannot start a second
    // completion.
    if (birds.size() != releasedBirds.size() || isGameFinished) return;
    isGameFinished = true;
    // The number of the won board is kept so that showCompletePopUp can tell, after the delay,
    // whether the player is still on it.
    _completedBoard = _board;
    _completion = StartCoroutine(GameCompletedWithDelay());
}

// During this delay isGameFinished is already true but the mode has not advanced yet.
// completeLeftGame does the rest at once if another game starts in between.
engine::Sequence gameManager::GameCompletedWithDelay() {
    co_await engine::WaitForSeconds(1.5f);
    GameCompleted();
}

void gameManager::GameCompleted() {
    // The countdown keeps running through the delay, so the seconds reported here can be up to two
    // fewer than at the winning move.
    engine::ProgressionAnalytics::NewProgressionEvent(engine::ProgressionAnalytics::Status::Complete,
                                                      std::to_string(activeLevelNumber), time);
    pauseTimer();
    if (main_manager* mm = main_manager::Instance()) mm->TriggerVibration();
    showCompletePopUp();
    OnGameEnd.raise(activeLevelNumber, ActiveGameMode && ActiveGameMode->isRanked());
}

void gameManager::showCompletePopUp() {
    // The mode advances on every path, before any popup can lead to the next game. The choices
    // below go by activeLevelNumber, the level just played.
    if (ActiveGameMode) ActiveGameMode->IncreaseActiveLevel();
    ui_manager* ui = ui_manager::Instance();
    if (_completedBoard != _board) {
        // The player went home during the delay: the win counts and the server hears of it, but the
        // results belong to a board that is gone.
        if (ActiveGameMode && ActiveGameMode->isRanked()) StartCoroutine(RestAPI::EndGame(1));
    } else if (ui) {
        if (activeLevelNumber == 0) {
            if (ui->tutorialComplete) ui->tutorialComplete->SetActive(true);
        } else if (!ActiveGameMode || !ActiveGameMode->isRanked()) {
            if (ui->gameCompletePopUp) ui->gameCompletePopUp->SetActive(true);
        } else {
            // No ranked popup opens yet: EndGameRequest opens it when the reply arrives or the
            // request fails.
            StartCoroutine(EndGameRequest());
        }
        if (!confettiEffects.empty()) {
            // The upper bound of Range is exclusive, so the size itself never comes up as an
            // index.
            auto& effect = confettiEffects[size_t(engine::Random::Range(0, int(confettiEffects.size())))];
            if (effect) engine::Instantiate(*effect, &ui->gameObject());
        }
    }
    if (soundManager* sm = soundManager::Instance(); sm && !sm->success_sounds.empty())
        sm->PlaySound(sm->success_sounds.front());
}

void gameManager::showTimeEndPopUp() {
    gameManager* gm = Instance();
    int storedLevel =
        gm && gm->ActiveGameMode ? gm->ActiveGameMode->GetLastLevel() : savedProgress::getActiveLevel();
    int r = engine::Random::Range(0, 100);
    // With a multiplier of 2, level 8 gives 16, which beats the draws 0 to 15: a 16 percent chance
    // of an interstitial. The chance is capped at 30 percent, and levels below 5 never ask for
    // one.
    if (storedLevel >= 5 && std::min(RemoteConfig::adsMultiplier * float(storedLevel), 30.0f) > float(r))
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
    engine::ProgressionAnalytics::NewDesignEvent("showTimeEndPopUp:" + std::to_string(storedLevel));
    if (soundManager* sm = soundManager::Instance()) sm->playRandomSound(soundManager::soundType::failed);
    bool ranked = ActiveGameMode && ActiveGameMode->isRanked();
    // EndGame receives 0 for a game lost or quit and 1 for a win. Nothing here waits for the
    // reply, so the popup opens right away.
    if (ranked) StartCoroutine(RestAPI::EndGame(0));
    ui_manager* ui = ui_manager::Instance();
    if (!ui) return;
    const auto& popup = ranked ? ui->rankedTimeEndPopUp : ui->timeEndPopUp;
    if (popup) popup->SetActive(true);
}

void gameManager::nextLevelButtonAction() {
    if (!ActiveGameMode || !ActiveGameMode->isRanked())
        clearSceneAndPlay();
    else
        StartCoroutine(StartRankedGameRequest(false, 0));
}

// ---- Ranked games on the game server ----

void gameManager::OnRankedButton() {
    // With init true, an accepted request goes through OnStartAction, which also switches from the
    // menu canvas to the game canvas.
    StartCoroutine(StartRankedGameRequest(true, 0));
}

void gameManager::OnReplayButton(int level) {
    StartCoroutine(StartRankedGameRequest(true, level));
}

// Asks the server first and starts the board after a usable reply. init chooses between entering
// from the menu (true) and replacing the board on screen (false); a lastLevel of 0 means the saved
// ranked level.
engine::Sequence gameManager::StartRankedGameRequest(bool init, int lastLevel) {
    // This has to come before the mode changes below, so that a win still in its delay advances
    // the mode it was played in.
    completeLeftGame();
    // The mode turns ranked before the request, so home and quit see a ranked game even if it fails.
    auto mode =
        std::find_if(GameModes.begin(), GameModes.end(), [](const GameMode& m) { return m.isRanked(); });
    ActiveGameMode = mode != GameModes.end() ? *mode : GameMode{GameMode::GameType::ranked};
    int level = lastLevel == 0 ? savedProgress::GetActiveRankedLevel() : lastLevel;
    CoroutineWithData cd(this, RestAPI::StartGame(level));
    co_await cd.coroutine;
    // A result that is missing or not JSON counts as a failed request: the player sees a message
    // and no new board is started.
    if (!cd.resultAs<engine::Json>()) {
        showConnectionError();
        // Nothing is loading any more.
        if (main_manager* mm = main_manager::Instance(); mm && mm->rankedLoading)
            mm->rankedLoading->SetActive(false);
        co_return;
    }
    if (init)
        OnStartAction(GameMode::GameType::ranked, level);
    else
        clearSceneAndPlay();
}

engine::Sequence gameManager::EndGameRequest() {
    // The local copy survives the wait inside the coroutine, while _board may move on in the
    // meantime.
    const int board = _board;
    CoroutineWithData cd(this, RestAPI::EndGame(1));
    co_await cd.coroutine;
    // Home or another game came first: the reply has no screen left to show on.
    if (board != _board) co_return;
    std::shared_ptr<EndGameResult> result = cd.resultAs<EndGameResult>();
    // A failed request still opens the popup below, and Setup then receives a null result.
    if (!result) showConnectionError();
    ui_manager* ui = ui_manager::Instance();
    if (!ui || !ui->rankedGameCompletePopUp) co_return;
    ui->rankedGameCompletePopUp->gameObject().SetActive(true);
    ui->rankedGameCompletePopUp->Setup(result);
}

void gameManager::showConnectionError() {
    main_manager* mm = main_manager::Instance();
    if (!mm) return;
    engine::GameObject* msg =
        mm->initPopupMessage("Connection Error!", {0, float(engine::Screen::height) / -3.3f});
    engine::Destroy(msg, 2.5f);
}

void gameManager::OnApplicationQuit() {
    // A ranked game won but still in its delay already has isGameFinished set, so quitting at that
    // moment does not report a loss.
    if (ActiveGameMode && ActiveGameMode->isRanked() && !isGameFinished) StartCoroutine(RestAPI::EndGame(0));
}

// Replaces the board without leaving the game canvas. The old birds and cloned trees are cleared
// and the tap selection is dropped before StartGame builds the next board, so the selection does
// not carry over to it.
void gameManager::clearSceneAndPlay() {
    ClearLevel();
    if (tapManager* tm = tapManager::Instance()) tm->resetSelection();
    ui_manager* ui = ui_manager::Instance();
    if (ui) {
        ui->fitCameraToScreen();
        if (ui->tutorialComplete) ui->tutorialComplete->SetActive(false);
        if (ui->gameCompletePopUp) ui->gameCompletePopUp->SetActive(false);
        if (ui->rankedGameCompletePopUp) ui->rankedGameCompletePopUp->gameObject().SetActive(false);
    }
    _rankedTimerValue = 0;
    if (combo_manager* cm = combo_manager::Instance()) cm->resetCombo();
    // If no mode was chosen yet, a default-constructed one is played.
    GameMode mode = ActiveGameMode.value_or(GameMode{});
    StartGame(mode, -1);
    if (ui && ui->levelText) ui->levelText->text = "Lv. #" + std::to_string(mode.GetLastLevel());
}

void gameManager::ClearLevel() {
    engine::Log::info("level cleared");
    for (Tree* tree : engine::FindObjectsOfType<Tree>())
        if (tree != leftTreeBase.get() && tree != rightTreeBase.get()) engine::Destroy(&tree->gameObject());
    for (Bird* bird : engine::FindObjectsOfType<Bird>()) engine::Destroy(&bird->gameObject());
    // Slots on the base trees outlive the birds that sat on them, so they are freed by hand;
    // otherwise the next layout could still find them taken.
    for (landingSlot* slot : engine::FindObjectsOfType<landingSlot>()) slot->setSlotFree();
}

void gameManager::OnReturnHome() {
    pauseTimer();
    ClearLevel();
    if (tapManager* tm = tapManager::Instance()) tm->resetSelection();
    _updateRankTimer = false;
    // A win still in its delay, or a ranked reply still on its way, now finds a different number
    // and opens no popup over the home screen.
    ++_board;
    hideEndPopups();
    // Under the hidden game canvas the tutorial no longer hears the return home itself.
    if (tutorialManager* tutorial = gamePlayTutorial()) tutorial->rewind();
    // The home screen stands in front of the trees; a generated level hid the base trees and its
    // clones are gone now, so bring the base trees back (the next game hides them again if it must).
    if (leftTreeBase) leftTreeBase->gameObject().SetActive(true);
    if (rightTreeBase) rightTreeBase->gameObject().SetActive(true);
}

// Ends the delay of a won game early and completes it on the spot; with no delay pending it does
// nothing. The coroutine is stopped first, because letting it run on would complete the game a
// second time and advance the mode by two levels.
void gameManager::completeLeftGame() {
    if (_completion.done()) return;
    StopCoroutine(_completion);
    GameCompleted();
}

void gameManager::hideEndPopups() {
    ui_manager* ui = ui_manager::Instance();
    if (!ui) return;
    for (const auto& popup :
         {ui->tutorialComplete, ui->gameCompletePopUp, ui->timeEndPopUp, ui->rankedTimeEndPopUp})
        if (popup) popup->SetActive(false);
    // This popup is held as a component rather than as a game object, so it cannot join the list
    // above.
    if (ui->rankedGameCompletePopUp) ui->rankedGameCompletePopUp->gameObject().SetActive(false);
}

// Counts up for display, next to the countdown in updateTime that decides a loss. Both stand still
// while the game is paused.
void gameManager::UpdateRankedTimer() {
    if (_isGamePaused) return;
    _rankedTimerValue += engine::Time::deltaTime;
    ui_manager* ui = ui_manager::Instance();
    if (ui && ui->rankedTimerText) ui->rankedTimerText->text = engine::fmt::F2(_rankedTimerValue);
}

// ---- Boosts ----

void gameManager::addBranchClicked() {
    OnButtonPressed.raise("AddBranch");
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardAds(AdsManager::AdsType::Branch);
    engine::ProgressionAnalytics::NewDesignEvent("addBranchClicked:" +
                                                 std::to_string(savedProgress::getActiveLevel()));
}

void gameManager::shuffleClicked() {
    OnButtonPressed.raise("ShuffleBranch");
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardAds(AdsManager::AdsType::Shuffle);
    engine::ProgressionAnalytics::NewDesignEvent("shuffleClicked:" +
                                                 std::to_string(savedProgress::getActiveLevel()));
}

void gameManager::AddTimeClicked() {
    OnButtonPressed.raise("Extra45SecTime");
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardAds(AdsManager::AdsType::Time);
}

void gameManager::giveBranch() {
    // Branch indices run across both trees, so the count of shown branches is the next index.
    int shown = int(engine::FindObjectsOfType<Branch>().size());
    for (auto& b : allBranches) {
        // With six branches shown, indices 0 to 5, the one with index 6 is switched on and the
        // level lays its trees out for 7. This relies on branches being shown in index order
        // without gaps. When none is left, nothing changes.
        if (!b || b->branchIndex != shown) continue;
        b->gameObject().SetActive(true);
        if (activeLevel) activeLevel->setTreePositions(shown + 1);
        return;
    }
}

void gameManager::giveShuffle() {
    // A second reward while shuffle mode waits replaces its message rather than leaving one behind.
    destroyShufflePopup();
    if (main_manager* mm = main_manager::Instance())
        activeShufflePopup =
            mm->initPopupMessage("Select a branch to shuffle!", {0, float(engine::Screen::height) * -0.25f});
    shuffleActive = true;
}

void gameManager::addTime(int amount) {
    time = time + amount;
    // Time can be added after the countdown ran out: from 0, adding 45 restarts it, and the
    // immediate tick leaves 44. In a finished game the number changes but the countdown stays
    // stopped.
    if (!isGameFinished) resumeTimer();
}

void gameManager::destroyShufflePopup() {
    if (activeShufflePopup) engine::Destroy(activeShufflePopup.get());
}

// ---- Level layout ----

void gameManager::deactivateAllBranches() {
    for (auto& b : allBranches)
        if (b) b->gameObject().SetActive(false);
}

void gameManager::activateBranches() {
    for (auto& b : branches)
        if (b) b->gameObject().SetActive(true);
}

engine::Transform* gameManager::drawBornPlace() const {
    if (bornPlaces.empty()) return nullptr;
    // The last place is never drawn: it is the spare of the scene.
    auto& place = bornPlaces[size_t(engine::Random::Range(0, int(bornPlaces.size()) - 1))];
    return place.get();
}

Bird* gameManager::spawnBird(const Bird& birdTemplate) {
    engine::Transform* place = drawBornPlace();
    // With no born place to draw from, the bird starts at this object's own position.
    engine::Vector3 pos = place ? place->position() : transform().position();
    engine::GameObject* clone =
        engine::Instantiate(birdTemplate.gameObject(), pos, engine::Quaternion::identity());
    return clone->GetComponent<Bird>();
}

// Builds a level whose landings are fixed in the scene: a template is spawned once for each slot
// listed with it. The branches to show are not listed anywhere; they follow from the slots in use.
void gameManager::loadPreDefinedLevel() {
    branches.clear();
    if (!activeLevel) return;
    for (auto& [birdTemplate, slots] : activeLevel->birdsAndSlots) {
        if (!birdTemplate) continue;
        for (auto& slot : slots) {
            if (!slot) continue;
            Bird* bird = spawnBird(*birdTemplate);
            birds.push_back(bird);
            bird->flyToLandingSlot(slot.get());
            // A slot may not be linked to its branch yet, so the link is made before getBranch is
            // asked for it.
            if (!slot->rootBranch) slot->setBranch();
            Branch* branch = slot->getBranch();
            // Several slots share a branch, so it is added the first time it turns up and skipped
            // after that.
            if (branch && std::find(branches.begin(), branches.end(), branch) == branches.end())
                branches.push_back(branch);
        }
    }
    time = 7 * int(birds.size());
    activateBranches();
}

// Builds a generated level on the cloned trees: first the branches to show, then a plan for all
// landings, and last the birds. Keeping the plan apart from the spawning means that no bird is
// created before its slot is known.
void gameManager::flyBirds() {
    allBranches.clear();
    for (auto& tree : {activeLeftTree, activeRightTree})
        if (tree) allBranches.insert(allBranches.end(), tree->branches.begin(), tree->branches.end());
    deactivateAllBranches();
    branches.clear();
    if (activeLevel)
        for (Branch* b : activeLevel->getBranches()) branches.push_back(b);
    activateBranches();

    std::vector<Bird*> kinds = activeLevel ? activeLevel->getBirds() : std::vector<Bird*>{};

    // Plan every landing before any bird exists, so every entry of the kind list gets a slot.
    std::vector<std::string> names;
    // Gives a bird name a small number in order of first appearance: A, B, A becomes 0, 1, 0.
    // Birds already on the board and those still to come share the list, so equal names get equal
    // numbers.
    auto kindId = [&](const std::string& name) {
        auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end()) return int(it - names.begin());
        names.push_back(name);
        return int(names.size()) - 1;
    };
    // Both tables are filled in step, so the branch and slot numbers of a placement in board also
    // index boardSlots.
    std::vector<std::vector<int>> board;
    std::vector<std::vector<landingSlot*>> boardSlots;
    for (auto& b : branches) {
        std::vector<int> row;
        std::vector<landingSlot*> slotRow;
        for (auto& s : b->slots) {
            row.push_back(s->getActiveBird() ? kindId(s->getActiveBird()->m_name) : slotPlanner::kFree);
            slotRow.push_back(s.get());
        }
        board.push_back(std::move(row));
        boardSlots.push_back(std::move(slotRow));
    }
    std::vector<int> entryKinds;
    for (Bird* k : kinds) entryKinds.push_back(kindId(k->m_name));
    // The placements come in the order of entryKinds, which is the order of kinds, so index n
    // below means the same bird in both.
    slotPlanner::Plan plan = slotPlanner::plan(board, entryKinds);
    if (plan.fallback)
        engine::Log::warning("level layout: random draws found no slot, using the ordered layout");

    for (size_t n = 0; n < kinds.size(); ++n) {
        const slotPlanner::Placement& p = plan.placements[n];
        // A negative branch means that the plan found no room. The bird is left out of birds as
        // well, so the remaining ones can still complete the level, and the time below counts just
        // those that were spawned.
        if (p.branch < 0) {
            engine::Log::error("level layout: no slot for " + kinds[n]->m_name + "; the board is too small");
            continue;
        }
        Bird* bird = spawnBird(*kinds[n]);
        birds.push_back(bird);
        bird->flyToLandingSlot(boardSlots[size_t(p.branch)][size_t(p.slot)]);
    }
    time = 7 * int(birds.size());
}

std::vector<landingSlot*> gameManager::getAllFreeSlots() const {
    std::vector<landingSlot*> out;
    for (auto& b : branches)
        if (b)
            for (landingSlot* s : b->getFreeSlots()) out.push_back(s);
    return out;
}

// Collects the branches with room first, so a single draw is enough; the result is null when none
// has a free slot.
Branch* gameManager::getRandomBranch() const {
    std::vector<Branch*> open;
    for (auto& b : branches)
        if (b && !b->getFreeSlots().empty()) open.push_back(b.get());
    return open.empty() ? nullptr : open[size_t(engine::Random::Range(0, int(open.size())))];
}

// ---- Score ----

void gameManager::correctRow(Bird* bird) {
    combo_manager* cm = combo_manager::Instance();
    int i = cm ? cm->correctTapped() : 0;
    soundManager* sm = soundManager::Instance();
    if (i >= 1) {
        // One earlier row in the chain gives 2 * 2 * 150 = 600 points and two give 1350. A row
        // without a chain earns nothing here and plays the plain sound.
        int points = (i + 1) * (i + 1) * 150;
        showScore(bird, i + 1, points);
        activeScore += points;
        updateScore(true);
        if (sm) sm->playRandomSound(soundManager::soundType::combo);
    } else if (sm) {
        sm->playRandomSound(soundManager::soundType::correct);
    }
}

void gameManager::showScore(Bird* bird, int comboCount, int score) {
    if (ActiveGameMode && ActiveGameMode->isRanked()) return;
    ui_manager* ui = ui_manager::Instance();
    if (!ui || !ui->scoreEffect || !ui->gameCanvas) return;
    engine::GameObject* clone = engine::Instantiate(*ui->scoreEffect, ui->gameCanvas.get());
    // Without a bird, a collider or a canvas the rectangle is empty, and the popup is placed at
    // (0, 0).
    engine::Rect r = bird ? GetObjectCanvasRect(bird->gameObject()) : engine::Rect{};
    if (auto* rt = clone->GetComponent<engine::RectTransform>()) rt->setAnchoredPosition({r.x, r.y});
    if (auto* popup = clone->GetComponent<scoreUI>()) popup->showScoreUI(score, comboCount);
    // Position and text are set before the clone is switched on, so a hidden template does not
    // first appear with its default content.
    clone->SetActive(true);
    clone->transform().SetSiblingIndex(3);
    engine::Destroy(clone, 2);
}

engine::Rect gameManager::GetObjectCanvasRect(engine::GameObject& obj) const {
    engine::Collider* collider = firstCollider(obj);
    ui_manager* ui = ui_manager::Instance();
    auto* canvas = ui && ui->gameCanvas ? ui->gameCanvas->GetComponent<engine::RectTransform>() : nullptr;
    if (!collider || !canvas) return {};
    // The two null cameras differ: the first call replaces null with the main camera, while the
    // second hands it on to the screen-to-local conversion.
    return ScreenRectToLocalRect(*canvas, GetColliderScreenRect(*collider, nullptr), nullptr);
}

void gameManager::addReleasedBird(Bird* bird) {
    // A bird reported twice is stored once; a duplicate would throw off the count that
    // checkGameFinish compares.
    if (std::find(releasedBirds.begin(), releasedBirds.end(), bird) == releasedBirds.end())
        releasedBirds.push_back(bird);
    // The 50 is for display: activeScore is raised in correctRow and insertScore, not here.
    showScore(bird, 0, 50);
    checkGameFinish();
}

// Runs on each countdown tick without the animation as well, which is how the label picks up the
// zero set by startLevel.
void gameManager::updateScore(bool animate) {
    if (ActiveGameMode && ActiveGameMode->isRanked()) return;
    if (!scoreText) return;
    if (auto* number = scoreText->GetComponent<animatedNumber>()) number->Value(activeScore);
    if (animate)
        if (auto* anim = scoreText->GetComponent<engine::Animator>()) anim->SetTrigger("scale");
}

void gameManager::insertScore(int amount) {
    activeScore += amount;
    updateScore(true);
}

// ---- Tutorial hooks ----

void gameManager::birdLandedToSlot(Bird* bird) {
    if (activeLevelNumber != 0) return;
    auto* entry = tutorials.find("gamePlay");
    if (!entry || !*entry) return;
    if ((*entry)->gameObject().activeSelf()) return;
    // The fourth bird of level 0 starts the tutorial when it lands. The size is checked first
    // because birds[3] does not exist before then.
    if (birds.size() < 4 || birds[3].get() != bird) return;
    if (gameManager* gm = Instance()) gm->activateGamePlayTutorial();
}

void gameManager::activateGamePlayTutorial() {
    auto* entry = tutorials.find("gamePlay");
    // A completed tutorial stays off, even when the fourth bird lands again.
    if (!entry || !*entry || (*entry)->isCompleted) return;
    (*entry)->gameObject().SetActive(true);
}

tutorialManager* gameManager::gamePlayTutorial() const {
    auto* entry = tutorials.find("gamePlay");
    return entry ? entry->get() : nullptr;
}

// Returns the running mission rather than a flag, so a caller can test it and use it. A tutorial
// hidden by itself or by a parent gives null even while its activeMission is still set.
tutorialMission* gameManager::isTutorialActive() const {
    tutorialManager* tm = tutorialManager::Instance();
    return tm && tm->gameObject().activeInHierarchy() ? tm->activeMission.get() : nullptr;
}
