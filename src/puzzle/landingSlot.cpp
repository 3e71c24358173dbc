/*
 * Ties a place on a branch to the bird that holds it, and leaves questions about neighbouring
 * slots to the branch.
 */
#include "puzzle/landingSlot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "puzzle/Bird.h"
#include "puzzle/Branch.h"

void landingSlot::fields(engine::FieldVisitor& v) {
    v.field("rootBranch", rootBranch);
    v.field("index", index);
    v.field("activeBird", activeBird);
}

void landingSlot::Awake() {
    // A branch assigned beforehand is kept; the parent is consulted just when there is none.
    if (!rootBranch) setBranch();
}

void landingSlot::setBranch() {
    engine::GameObject* parent = gameObject().parent();
    rootBranch = parent ? parent->GetComponent<Branch>() : nullptr;
}

void landingSlot::setBird(Bird* bird) {
    // Null leaves the present bird in place, so emptying a slot takes setSlotFree.
    if (!bird) {
        engine::Log::info("Null bird found");
        return;
    }
    activeBird = bird;
}

landingSlot* landingSlot::nextSlot() {
    return rootBranch ? rootBranch->nextSlot(this) : nullptr;
}

landingSlot* landingSlot::previousSlot() {
    return rootBranch ? rootBranch->previousSlot(this) : nullptr;
}
