#pragma once
// The hub of a game: starts a level, builds the trees and birds, runs the countdown, notices when every
// bird is released, completes or times out the game, starts the next one and clears the board.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/GameMode.h"

class Bird;
class Branch;
class Level;
class Tree;
class landingSlot;
class tutorialManager;
class tutorialMission;
namespace engine {
class Text;
}  // namespace engine

class gameManager : public engine::Component {
    ENGINE_COMPONENT(gameManager)
  public:
    static gameManager* Instance() { return _instance.get(); }

    std::vector<GameMode> GameModes;
    // Empty until the first game.
    std::optional<GameMode> ActiveGameMode;
    static inline engine::Event<int, bool> OnGameEnd;
    static inline engine::Event<int, bool> OnGameStart;
    static inline engine::Event<std::string> OnButtonPressed;
    bool isGameFinished = false;
    engine::Ref<Tree> activeLeftTree;
    engine::Ref<Tree> activeRightTree;
    engine::Ref<Tree> leftTreeBase;
    engine::Ref<Tree> rightTreeBase;
    std::vector<engine::Ref<engine::GameObject>> confettiEffects;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::RectTransform> leftBarBg;
    engine::Ref<engine::RectTransform> rightBarBg;
    engine::Ref<engine::GameObject> activeShufflePopup;
    int activeLevelNumber = 0;
    int activeScore = 0;
    engine::Ref<Level> activeLevel;
    int time = 10;
    std::vector<engine::Ref<Level>> levels;
    std::vector<engine::Ref<engine::Transform>> bornPlaces;
    std::vector<engine::Ref<engine::Transform>> freedomPlaces;
    int groupCount = 3;
    bool shuffleActive = false;
    std::vector<engine::Ref<Branch>> allBranches;
    std::vector<engine::Ref<Branch>> branches;
    std::vector<engine::Ref<Bird>> birds;
    std::vector<engine::Ref<Bird>> releasedBirds;
    engine::Dictionary<std::string, engine::Ref<tutorialManager>> tutorials;
    bool _isGamePaused = false;
    float _rankedTimerValue = 0;
    bool _updateRankTimer = false;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Game flow.
    void OnNormalButton();
    void OnStartAction(GameMode::GameType gameType, int levelNo);
    // -1: the stored level of the mode.
    void StartGame(GameMode gameMode, int levelNO);
    void startLevel(Level* level);
    int getActiveLevelNumber() const { return activeLevelNumber; }
    bool isGameRunning() const { return !isGameFinished && !_isGamePaused; }
    void pauseTimer();
    void resumeTimer();
    void updateTime();
    void checkGameFinish();
    engine::Sequence GameCompletedWithDelay();
    void GameCompleted();
    void showCompletePopUp();
    void showTimeEndPopUp();
    void nextLevelButtonAction();
    void clearSceneAndPlay();
    void ClearLevel();
    void OnReturnHome();
    void UpdateRankedTimer();

    // Ranked games: the game server opens a game before the board is built and closes it at the end.
    void OnRankedButton();
    void OnReplayButton(int level);
    // lastLevel 0: the stored ranked level. init: started from home or a replay, not a next game.
    engine::Sequence StartRankedGameRequest(bool init, int lastLevel);
    engine::Sequence EndGameRequest();
    void OnApplicationQuit() override;

    // Boosts, each paid by a rewarded ad.
    void addBranchClicked();
    void shuffleClicked();
    void AddTimeClicked();
    void giveBranch();
    void giveShuffle();
    void addTime(int amount);
    void destroyShufflePopup();

    // Level layout.
    void deactivateAllBranches();
    void activateBranches();
    void loadPreDefinedLevel();
    void flyBirds();
    std::vector<landingSlot*> getAllFreeSlots() const;
    Branch* getRandomBranch() const;

    // Score.
    void correctRow(Bird* bird);
    void showScore(Bird* bird, int comboCount, int score);
    // Centre and size of the object's collider on the game canvas.
    engine::Rect GetObjectCanvasRect(engine::GameObject& obj) const;
    void addReleasedBird(Bird* bird);
    void updateScore(bool animate);
    void insertScore(int amount);

    // Tutorial hooks.
    void birdLandedToSlot(Bird* bird);
    void activateGamePlayTutorial();
    tutorialMission* isTutorialActive() const;

  private:
    static inline engine::Ref<gameManager> _instance;
    engine::Subscription returnHome_;
    // The board on screen, counted up by every game start and every return home: a completion or a
    // server reply that outlives its board shows nothing over the home screen or the next game.
    int _board = 0;
    int _completedBoard = 0;
    engine::SequenceHandle _completion;
    // A game left at home within its completion delay is completed at once when the next game is asked
    // for, before that reads the mode and the stored levels: its late completion would land on the
    // new game.
    void completeLeftGame();
    // The level-0 tutorial, when the scene has one.
    tutorialManager* gamePlayTutorial() const;
    void hideEndPopups();
    engine::Transform* drawBornPlace() const;
    void showConnectionError();
    Bird* spawnBird(const Bird& birdTemplate);
};
