#include "puzzle/tapManager.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/math/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/ui/UiSystem.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/gameManager.h"
#include "puzzle/landingSlot.h"
#include "puzzle/tutorialMission.h"
#include "shell/ui_manager.h"

void tapManager::fields(engine::FieldVisitor& v) {
    v.field("selectedBirds", selectedBirds);
}

void tapManager::resetSelection() {
    _instance = this;
    selectedBirds.clear();
}

void tapManager::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    // A tap that the interface takes (a button, a bar, a popup's dim) is no move on the board as well,
    // and while a popup covers the board nothing behind it is played.
    if (engine::ui::IsPointerOverUI()) return;
    if (ui_manager* ui = ui_manager::Instance(); ui && ui->popupCoversBoard()) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(engine::Input::mousePosition()), hit)) return;
    engine::GameObject* obj = hit.gameObject();
    if (!obj) return;
    if (obj->CompareTag("branch")) {
        if (auto* branch = obj->GetComponent<Branch>()) tappedBranch(branch);
    } else if (obj->CompareTag("bird")) {
        if (auto* bird = obj->GetComponent<Bird>()) tappedBird(bird);
    }
}

void tapManager::shuffle(Branch* branch) {
    if (!branch) return;
    std::vector<Bird*> moved = branch->getBirdsOnBranch();
    branch->shuffleBranch();
    gameManager* gm = gameManager::Instance();
    // A bird the shuffle moved has lost its highlight; it leaves the selection with it.
    if (gm && !gm->shuffleActive)
        std::erase_if(selectedBirds, [&](const engine::Ref<Bird>& b) {
            return !b || std::find(moved.begin(), moved.end(), b.get()) != moved.end();
        });
}

void tapManager::moveSelectionTo(Branch* branch) {
    if (selectedBirds.empty() || !branch) return;
    Bird* first = selectedBirds.front().get();
    if (first && first->activeSlot && first->activeSlot->getBranch() == branch) return;
    if (branch->getFreeSlots().empty()) return;
    // While the tutorial asks for one branch, the picked bird goes nowhere else: a flight elsewhere
    // would leave the mission waiting for a move that can no longer come.
    gameManager* gm = gameManager::Instance();
    tutorialMission* mission = gm ? gm->isTutorialActive() : nullptr;
    if (mission && mission->m_mission == tutorialMission::mission::selectBranch &&
        mission->willSelectBranch.get() != branch)
        return;
    auto copy = selectedBirds;
    for (auto& bird : copy) {
        if (bird) bird->flyToLandingSlot(branch->getBestFreeSlot());
        std::erase(selectedBirds, bird);
    }
}

void tapManager::tappedBranch(Branch* branch) {
    gameManager* gm = gameManager::Instance();
    if (gm && gm->shuffleActive) {
        shuffle(branch);
        return;
    }
    moveSelectionTo(branch);
}

void tapManager::tappedBird(Bird* bird) {
    gameManager* gm = gameManager::Instance();
    Branch* branch = bird->activeSlot ? bird->activeSlot->getBranch() : nullptr;
    if (gm && gm->shuffleActive) {
        shuffle(branch);
        return;
    }
    auto it = std::find(selectedBirds.begin(), selectedBirds.end(), bird);
    if (it != selectedBirds.end()) {
        bird->birdDeSelected();
        selectedBirds.erase(it);
        return;
    }
    if (!selectedBirds.empty()) {
        moveSelectionTo(branch);
        return;
    }
    if (bird->isSelectable()) {
        bird->birdSelected();
        selectedBirds.push_back(bird);
    }
}
