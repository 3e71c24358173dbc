/*
 * Leads the player through a list of missions, one active at a time, with a highlight mask, a
 * finger and an optional message for each. The begin coroutine activates the first mission;
 * missionComplete then closes a mission and activates its successor until all are done. Placement
 * reads activeMission, so that field has to be set before the highlight is placed. An unfinished
 * run can be rewound, after which enabling the object starts it again from the first mission.
 */
#include "puzzle/tutorialManager.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "puzzle/canvasGeometry.h"
#include "puzzle/tutorialMission.h"
#include "shell/main_manager.h"
#include "shell/popupMessage.h"

void tutorialManager::fields(engine::FieldVisitor& v) {
    v.field("isCompleted", isCompleted);
    v.field("tutorialName", tutorialName);
    v.field("tutorialCanvas", tutorialCanvas);
    v.field("missions", missions);
    v.field("activeMission", activeMission);
    v.field("mask", mask);
    v.field("fingerRect", fingerRect);
}

void tutorialManager::OnEnable() {
    returnHome_ = engine::Subscription(main_manager::OnReturnHome, [this] { OnReturnHome(); });
    if (_beginOnEnable) {
        // Cleared before the coroutine starts, so one rewind leads to one restart and later
        // enables do not begin again.
        _beginOnEnable = false;
        StartCoroutine(begin());
    }
}

void tutorialManager::OnDisable() {
    returnHome_.reset();
}

engine::Sequence tutorialManager::begin() {
    // Marks the run as started; without it rewind would return early and leave the missions as
    // they are.
    _begun = true;
    if (!missions.empty()) activateMission(missions.front().get());
    co_await engine::WaitForSeconds(0.15f);
    if (tutorialCanvas) tutorialCanvas->SetActive(true);
}

void tutorialManager::activateMission(tutorialMission* mission) {
    // Set ahead of the rest because placeHighlight works on this field and not on the parameter.
    // Passing null just clears it.
    activeMission = mission;
    if (!mission) return;
    mission->gameObject().SetActive(true);
    if (!mission->popupString.empty())
        StartCoroutine(instantiatePopup(mission->popupString, {0, 0}, mission, mission->popupDelay));
    placeHighlight();
    mission->missionActivated();
}

engine::Sequence tutorialManager::instantiatePopup(std::string popupString, engine::Vector2 pos,
                                                   engine::Ref<tutorialMission> mission, float delay) {
    // The mission can be finished or destroyed during this wait, which is why it is held as a Ref
    // and tested again afterwards.
    co_await engine::WaitForSeconds(delay);
    main_manager* mm = main_manager::Instance();
    engine::GameObject* obj = mm ? mm->initPopupMessage(popupString, {0, 0}) : nullptr;
    if (!obj) co_return;
    // A mission finished before its message was due gets none: nothing would ever remove it.
    if (!mission || mission->m_isDone) {
        engine::Destroy(obj);
        co_return;
    }
    // The hint lives in the tutorial's layer of the game canvas, so the popups that end a level cover it
    // as they cover the highlight and the finger.
    obj->transform().SetParent(&transform(), false);
    if (auto* rt = obj->GetComponent<engine::RectTransform>()) rt->setAnchoredPosition({0, 0});
    mission->popupMessage = obj->GetComponent<popupMessage>();
    // A message that points at nothing sits at its mission's offset from the centre, clear of the board.
    if (mission->m_mission == tutorialMission::mission::waitAndShowMessage)
        if (auto* rt = obj->GetComponent<engine::RectTransform>())
            rt->setAnchoredPosition(mission->popupOffset);
}

void tutorialManager::placeHighlight() {
    tutorialMission* mission = activeMission.get();
    if (!mission) return;
    auto setActive = [](engine::GameObject* o, bool on) {
        if (o) o->SetActive(on);
    };
    engine::GameObject* finger = fingerRect ? &fingerRect->gameObject() : nullptr;
    engine::GameObject* maskObj = mask ? &mask->gameObject() : nullptr;
    if (!mission->showHighlight) {
        setActive(finger, false);
        setActive(maskObj, false);
        setActive(tutorialCanvas.get(), false);
        return;
    }
    engine::GameObject* target = mission->getHighlightedObject();
    // Without a target nothing is touched, so mask, finger and canvas keep the state they had.
    if (!target) return;
    setActive(tutorialCanvas.get(), true);
    setActive(finger, true);
    setActive(maskObj, true);
    // The rect is in the space of the mask's parent. With r at (100, 50) sized 80 by 60, a finger
    // offset of (20, -30) puts the finger at (120, 20), and a multiplier of 1.5 makes the mask 120
    // by 90.
    engine::Rect r = GetObjectCanvasRect(*target);
    if (mask) mask->setAnchoredPosition({r.x, r.y});
    if (fingerRect)
        fingerRect->setAnchoredPosition({r.x + mission->fingerOffset.x, r.y + mission->fingerOffset.y});
    if (mask)
        SetSizeAroundPivot(*mask,
                           {r.width * mission->dimensionMultiplier, r.height * mission->dimensionMultiplier});
    // A message created after the highlight was placed takes up its offset from the target only
    // when this method runs again.
    if (mission->popupMessage)
        if (auto* rt = mission->popupMessage->GetComponent<engine::RectTransform>())
            rt->setAnchoredPosition({r.x + mission->popupOffset.x, r.y + mission->popupOffset.y});
}

engine::Rect tutorialManager::GetObjectCanvasRect(engine::GameObject& obj) const {
    engine::Collider* collider = firstCollider(obj);
    // Missing a collider, a mask or a RectTransform parent gives an empty rect, which the caller
    // uses like any other: the mask shrinks to no size at the origin.
    if (!collider || !mask) return {};
    auto* parent = mask->transform().parent();
    auto* parentRect = dynamic_cast<engine::RectTransform*>(parent);
    if (!parentRect) return {};
    return ScreenRectToLocalRect(*parentRect, GetColliderScreenRect(*collider, nullptr), nullptr);
}

void tutorialManager::missionComplete(tutorialMission* p_mission) {
    if (!p_mission) return;
    p_mission->gameObject().SetActive(false);
    // The mission must count as done before the completion test below, or the last one would never
    // end the tutorial.
    p_mission->setDone();
    if (tutorialMission* next = getNextMission(p_mission)) activateMission(next);
    // This looks at the whole list, not at the position reached: finishing the last mission while
    // an earlier one is open keeps the tutorial running.
    if (checkTutorialDone()) {
        isCompleted = true;
        gameObject().SetActive(false);
        if (tutorialCanvas) tutorialCanvas->SetActive(false);
    }
}

void tutorialManager::rewind() {
    // A completed tutorial stays completed, and one that never began has nothing to undo.
    if (isCompleted || !_begun) return;
    _begun = false;
    // Arms OnEnable, so the next activation of this object runs begin again.
    _beginOnEnable = true;
    activeMission = nullptr;
    for (auto& m : missions) {
        if (!m) continue;
        m->gameObject().SetActive(false);
        m->m_isDone = false;
        // The message was moved under this object and not under the mission, so deactivating the
        // mission does not remove it.
        if (m->popupMessage) engine::Destroy(&m->popupMessage->gameObject());
        m->popupMessage = nullptr;
    }
    if (tutorialCanvas) tutorialCanvas->SetActive(false);
    gameObject().SetActive(false);
}

tutorialMission* tutorialManager::getNextMission(tutorialMission* mission) const {
    auto it = std::find(missions.begin(), missions.end(), mission);
    // The last mission and one that is not in the list both give null, which missionComplete takes
    // as nothing left to activate.
    if (it == missions.end() || it + 1 == missions.end()) return nullptr;
    return (it + 1)->get();
}

bool tutorialManager::checkTutorialDone() const {
    // Null entries count as done, so an empty place in the list cannot block completion; an empty
    // list is done at once.
    return std::all_of(missions.begin(), missions.end(), [](const auto& m) { return !m || m->m_isDone; });
}
