#pragma once
// The results popup of a normal level: counts up the tap points, the time points and their sum in a
// timed sequence with sounds, shows the grade, then the next-level button. The instance on the
// tutorial-complete popup only records the game mode.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"
#include "puzzle/GameMode.h"

namespace engine {

class Text;
class Image;
}  // namespace engine
class animatedNumber;
struct GradeBadge;

class finish_manager : public engine::Component {
    ENGINE_COMPONENT(finish_manager)
  public:
    // The value is the lowest total of the grade (B takes every total below 700).
    enum class grade {
        A = 1000,
        A_plus = 2500,
        A_plus_plus = 3000,
        B = 500,
        B_plus = 700,
        B_plus_plus = 850
    };

    engine::Ref<engine::Text> activeLevelText;
    bool isTutorialCompletePopup = false;
    engine::Ref<engine::Text> nextLevelText;
    engine::Ref<engine::GameObject> m_audio;
    engine::AudioClip specialCounting;
    engine::AudioClip pop;
    engine::AudioClip gradePop;
    grade activeGrade = grade::B;
    engine::Ref<engine::GameObject> tapScoreDesc;
    engine::Ref<engine::GameObject> timeScoreDesc;
    engine::Ref<engine::GameObject> totalScoreDesc;
    engine::Ref<engine::GameObject> nextLevelButton;
    engine::Ref<animatedNumber> tapPoints;
    engine::Ref<animatedNumber> timePoints;
    engine::Ref<animatedNumber> totalPoints;
    engine::Ref<engine::GameObject> plus;
    engine::Ref<engine::GameObject> plusLine;
    engine::Ref<engine::Image> gradeRoot;
    engine::Ref<engine::Image> gradeLetter;
    engine::Ref<engine::Image> gradePlus;
    engine::Ref<engine::Image> gradePlusPlus;
    engine::Sprite gradeB_BG, gradeB_Letter, gradeB_Plus;
    engine::Sprite gradeA_BG, gradeA_Letter, gradeA_Plus;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    engine::Sequence startShow();
    static grade getGrade(int score);
    void setGradeSprites(grade g);
    void showGrade();
    GradeBadge badge() const;
    void playSound(const engine::AudioClip& clip);

    const GameMode& activeGameMode() const { return _activeGameMode; }

  private:
    GameMode _activeGameMode;
};

ENGINE_ENUM_NAMES(finish_manager::grade, {finish_manager::grade::A, "A"},
                  {finish_manager::grade::A_plus, "A_plus"},
                  {finish_manager::grade::A_plus_plus, "A_plus_plus"}, {finish_manager::grade::B, "B"},
                  {finish_manager::grade::B_plus, "B_plus"},
                  {finish_manager::grade::B_plus_plus, "B_plus_plus"})
