/*
 * Tells the tutorial manager when the event this step waits for has happened. A pick or a flight
 * is compared with the step's own target, while a message step starts a timer once it is
 * activated; both ways end in missionComplete(this). The step does not mark itself done there:
 * setDone is a separate call, which also removes the popup handed over through setPopup.
 */
#include "puzzle/tutorialMission.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/landingSlot.h"
#include "puzzle/tutorialManager.h"
#include "shell/popupMessage.h"

void tutorialMission::fields(engine::FieldVisitor& v) {
    v.field("popupMessage", popupMessage);
    v.field("popupString", popupString);
    v.field("popupOffset", popupOffset);
    v.field("fingerOffset", fingerOffset);
    v.field("m_isDone", m_isDone);
    v.field("dimensionMultiplier", dimensionMultiplier);
    v.field("m_mission", m_mission);
    v.field("willSelectBirdSlot", willSelectBirdSlot);
    v.field("willSelectBranch", willSelectBranch);
    v.field("popupDelay", popupDelay);
    v.field("showHighlight", showHighlight);
}

engine::GameObject* tutorialMission::getHighlightedObject() const {
    switch (m_mission) {
        case mission::selectBird: {
            // The slot is asked anew on each call, so the result follows whichever bird is active
            // there; an unset slot or one without an active bird gives null.
            Bird* b = willSelectBirdSlot ? willSelectBirdSlot->getActiveBird() : nullptr;
            return b ? &b->gameObject() : nullptr;
        }
        case mission::selectBranch:
            return willSelectBranch ? &willSelectBranch->gameObject() : nullptr;
        case mission::waitAndShowMessage:
            return nullptr;
    }
    return nullptr;
}

void tutorialMission::missionActivated() {
    if (m_mission == mission::waitAndShowMessage) StartCoroutine(waitAndShowMessage());
}

engine::Sequence tutorialMission::waitAndShowMessage() {
    co_await engine::WaitForSeconds(3);
    // Looked up after the wait, so that no manager pointer is held across the three seconds.
    if (tutorialManager* tm = tutorialManager::Instance()) tm->missionComplete(this);
}

void tutorialMission::birdSelected(Bird* bird) {
    if (willSelectBirdSlot && willSelectBirdSlot->getActiveBird() == bird)
        if (tutorialManager* tm = tutorialManager::Instance()) tm->missionComplete(this);
}

void tutorialMission::branchSelected(Branch* branch) {
    if (willSelectBranch.get() == branch)
        if (tutorialManager* tm = tutorialManager::Instance()) tm->missionComplete(this);
}

void tutorialMission::setDone() {
    m_isDone = true;
    // The whole popup object goes, not just its component; a step without a popup is only flagged.
    if (popupMessage) engine::Destroy(&popupMessage->gameObject());
}

void tutorialMission::setPopup(::popupMessage* p) {
    popupMessage = p;
}

void tutorialMission::setWillBranchSelect(Branch* b) {
    willSelectBranch = b;
}
