/*
 * Keeps what a step waits for together with how its hint is placed. m_mission decides which object
 * is highlighted: the bird in the slot, the branch or none. The manager hears of success through
 * birdSelected, branchSelected or the timer that missionActivated starts.
 */
#pragma once
// One step of a tutorial: wait for a pick of one bird, for a flight to one branch, or show a message
// for three seconds.
#include <string>

#include "platform/core/Component.h"

class Bird;
class Branch;
class landingSlot;
class popupMessage;

class tutorialMission : public engine::Component {
    ENGINE_COMPONENT(tutorialMission)
  public:
    enum class mission { selectBird = 0, selectBranch = 1, waitAndShowMessage = 2 };

    // The leading :: names the class, which this member's own name would otherwise hide.
    engine::Ref<::popupMessage> popupMessage;
    std::string popupString;
    engine::Vector2 popupOffset;
    engine::Vector2 fingerOffset;
    bool m_isDone = false;
    float dimensionMultiplier = 1;
    mission m_mission = mission::selectBird;
    engine::Ref<landingSlot> willSelectBirdSlot;
    engine::Ref<Branch> willSelectBranch;
    float popupDelay = 0;
    bool showHighlight = true;

    void fields(engine::FieldVisitor& v) override;

    // Null for a message step, and for a pick whose target is unset or whose slot holds no active
    // bird.
    engine::GameObject* getHighlightedObject() const;
    void missionActivated();
    engine::Sequence waitAndShowMessage();
    void birdSelected(Bird* bird);
    void branchSelected(Branch* branch);
    void setDone();
    bool isDone() const { return m_isDone; }
    ::popupMessage* getPopup() const { return popupMessage.get(); }
    void setPopup(::popupMessage* p);
    void setWillBranchSelect(Branch* b);
};

ENGINE_ENUM_NAMES(tutorialMission::mission, {tutorialMission::mission::selectBird, "selectBird"},
                  {tutorialMission::mission::selectBranch, "selectBranch"},
                  {tutorialMission::mission::waitAndShowMessage, "waitAndShowMessage"})
