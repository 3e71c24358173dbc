/*
 * Sizes a generated board from the stored level and sets the trees to fit it. sizeStep is the
 * common source for the number of bird kinds and of branches, so the two grow together.
 * getBranches picks the branches and then positions the trees by the number it really found, which
 * also switches the bottom bar.
 */
#include "puzzle/Level.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"
#include "puzzle/Tree.h"
#include "puzzle/gameManager.h"
#include "puzzle/inventoryManager.h"
#include "puzzle/landingSlot.h"
#include "shell/ui_manager.h"

void Level::fields(engine::FieldVisitor& v) {
    v.field("rightTree", rightTree);
    v.field("leftTree", leftTree);
    v.field("birdsAndSlots", birdsAndSlots);
    v.field("groupCount", groupCount);
}

bool Level::isTutorialLevel() const {
    gameManager* gm = gameManager::Instance();
    return gm && gm->activeLevelNumber == 0;
}

bool Level::isLearningLevel() const {
    gameManager* gm = gameManager::Instance();
    return gm && gm->activeLevelNumber <= 2 && !isTutorialLevel();
}

int Level::sizeStep(int level) {
    // One step per five levels, capped from level 30 on. Level 12 gives step 2, so 5 kinds and 6
    // branches; the largest board has 9 kinds and 10 branches.
    return std::clamp(level / 5, 0, 6);
}
int Level::kindCount(int level) {
    return sizeStep(level) + 3;
}
int Level::branchCount(int level) {
    return sizeStep(level) + 4;
}

int Level::storedLevel() {
    gameManager* gm = gameManager::Instance();
    return gm && gm->ActiveGameMode ? gm->ActiveGameMode->GetLastLevel() : 0;
}

std::vector<Bird*> Level::getBirds() {
    std::vector<Bird*> kinds;
    if (inventoryManager* inv = inventoryManager::Instance()) kinds = inv->getBirds(kindCount(storedLevel()));
    std::vector<Bird*> out;
    // The copy count is fixed at three and does not follow groupCount. Without an inventoryManager
    // the result is empty.
    for (int copy = 0; copy < 3; ++copy) out.insert(out.end(), kinds.begin(), kinds.end());
    return out;
}

std::vector<Branch*> Level::getBranches() {
    std::vector<Branch*> out;
    gameManager* gm = gameManager::Instance();
    if (!gm) return out;
    int b = branchCount(storedLevel());
    for (auto& branch : gm->allBranches)
        if (branch && branch->branchIndex < b) out.push_back(branch.get());
    setTreePositions(int(out.size()));
    return out;
}

void Level::setTreePositions(int count) {
    gameManager* gm = gameManager::Instance();
    int level = storedLevel();
    // Up to level 2 the trees set on this object are used; from level 3 they are replaced by the
    // manager's active ones, or by null if it has none.
    if (level > 2 && gm) {
        leftTree = gm->activeLeftTree ? &gm->activeLeftTree->gameObject() : nullptr;
        rightTree = gm->activeRightTree ? &gm->activeRightTree->gameObject() : nullptr;
    }
    ui_manager* ui = ui_manager::Instance();
    if (ui && gm && gm->ActiveGameMode && gm->ActiveGameMode->gameType == GameMode::GameType::normal) {
        if (level < 3)
            ui->hideBottomBar();
        else
            ui->showBottomBar();
    }
    // Needs nine or more branches and a squarish screen: 1536 by 2048 gives 1.33 and is tall, 1080
    // by 1920 gives 1.78 and is not.
    bool tall = count > 8 && float(engine::Screen::height) / float(engine::Screen::width) < 1.5f;
    float y = tall ? yPosMultiple : defaultYPos;
    for (auto& tree : {leftTree, rightTree}) {
        if (!tree) continue;
        engine::Vector3 p = tree->transform().position();
        p.y = y;
        tree->transform().setPosition(p);
    }
    if (tall && level >= 3 && ui) ui->activateIPadBottomBar();
}
