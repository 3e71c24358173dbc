#pragma once
// The results popup of a ranked game: in a timed sequence it shows the player's rank among the players
// of the level, the game's time, a sentence with the rank and a grade from the rank's percentile, then
// the next-game, home and details buttons. Without a result from the server it offers only next and home.
#include <functional>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Sprite.h"
#include "server/EndGameResult.h"

namespace engine {

class Text;
class Image;
}  // namespace engine
class animatedNumber;
class DetailsPopupUI;
struct GradeBadge;

class RankedFinishManager : public engine::Component {
    ENGINE_COMPONENT(RankedFinishManager)
  public:
    // The value is the highest percentile of the grade.
    enum class grade { A = 15, A_plus = 10, A_plus_plus = 5, B = 50, B_plus = 35, B_plus_plus = 25 };

    engine::Ref<animatedNumber> rank;
    engine::Ref<animatedNumber> totalPlayers;
    engine::Ref<animatedNumber> scoreSecond;
    engine::Ref<animatedNumber> scoreMs;
    engine::Ref<engine::GameObject> rankIcon;
    engine::Ref<engine::GameObject> scoreIcon;
    engine::Ref<engine::Text> rankDesc;
    engine::Ref<engine::GameObject> m_audio;
    engine::AudioClip specialCounting;
    engine::AudioClip pop;
    engine::AudioClip gradePop;
    grade activeGrade = grade::B;
    engine::Ref<engine::Text> activeLevelText;
    engine::Ref<engine::GameObject> nextLevelButton;
    engine::Ref<engine::GameObject> detailsButton;
    engine::Ref<engine::Image> gradeRoot;
    engine::Ref<engine::Image> gradeLetter;
    engine::Ref<engine::Image> gradePlus;
    engine::Ref<engine::Image> gradePlusPlus;
    engine::Sprite gradeB_BG, gradeB_Letter, gradeB_Plus;
    engine::Sprite gradeA_BG, gradeA_Letter, gradeA_Plus;
    engine::Ref<DetailsPopupUI> detailsPopupUI;
    engine::Ref<engine::GameObject> homeButton;
    std::shared_ptr<EndGameResult> _endGameResult;

    void fields(engine::FieldVisitor& v) override;

    void OnEnable() override;
    void OnDisable() override;

    // Null when the end request brought no result.
    void Setup(std::shared_ptr<EndGameResult> endGameResult);
    engine::Sequence StartShow(std::shared_ptr<EndGameResult> result);
    static grade GetGrade(float score);
    // (Rank - 1) / TotalUserCount x 100 in single precision.
    static float Percentile(int rank, int totalUserCount);
    void setGradeSprites(grade g);
    void showGrade();
    GradeBadge badge() const;
    void PlaySound(const engine::AudioClip& clip);
    void OnDetailsButton();
    void OnGameRankUsersUpdated();
    // After the show: by chance an interstitial, else perhaps the rate hook. `draw` gives the uniform
    // draws from 0 to 99.
    static void ClosingChance(int storedRankedLevel, const std::function<int()>& draw);

  private:
    engine::Subscription rankUsersUpdated_;
    void hideParts();
};

ENGINE_ENUM_NAMES(RankedFinishManager::grade, {RankedFinishManager::grade::A, "A"},
                  {RankedFinishManager::grade::A_plus, "A_plus"},
                  {RankedFinishManager::grade::A_plus_plus, "A_plus_plus"},
                  {RankedFinishManager::grade::B, "B"}, {RankedFinishManager::grade::B_plus, "B_plus"},
                  {RankedFinishManager::grade::B_plus_plus, "B_plus_plus"})
