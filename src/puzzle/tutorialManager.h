#pragma once
// A guided tutorial: its missions run one after another, with a highlight over the current target.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/RectTransform.h"

class tutorialMission;

class tutorialManager : public engine::Component {
    ENGINE_COMPONENT(tutorialManager)
  public:
    static tutorialManager* Instance() { return _instance.get(); }

    bool isCompleted = false;
    std::string tutorialName;
    engine::Ref<engine::GameObject> tutorialCanvas;
    std::vector<engine::Ref<tutorialMission>> missions;
    engine::Ref<tutorialMission> activeMission;
    engine::Ref<engine::RectTransform> mask;
    engine::Ref<engine::RectTransform> fingerRect;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override { _instance = this; }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { StartCoroutine(begin()); }
    void Update() override { placeHighlight(); }

    void OnReturnHome() { activeMission = nullptr; }
    // Back to before its first mission and switched off, so that the next level-0 board starts it again
    // with its fourth landing. A completed tutorial stays as it is.
    void rewind();
    void placeHighlight();
    engine::Rect GetObjectCanvasRect(engine::GameObject& obj) const;
    void activateMission(tutorialMission* mission);
    engine::Sequence instantiatePopup(std::string popupString, engine::Vector2 pos,
                                      engine::Ref<tutorialMission> mission, float delay);
    void missionComplete(tutorialMission* p_mission);
    tutorialMission* getNextMission(tutorialMission* mission) const;
    bool checkTutorialDone() const;

  private:
    static inline engine::Ref<tutorialManager> _instance;
    engine::Subscription returnHome_;
    // The first mission was activated since the scene loaded or the last rewind.
    bool _begun = false;
    // Rewound after its first-frame step, which does not come again: the next switch-on begins.
    bool _beginOnEnable = false;
    engine::Sequence begin();
};
