#pragma once
// One place on a branch where a bird sits. Index 0 is the front of the branch; higher indices lie
// further back. A slot is full from the moment a bird starts its flight to it.
#include "platform/core/Component.h"

class Bird;
class Branch;

class landingSlot : public engine::Component {
    ENGINE_COMPONENT(landingSlot)
  public:
    engine::Ref<Branch> rootBranch;
    int index = 0;
    engine::Ref<Bird> activeBird;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;

    // Takes the branch of the parent object, whatever was set before.
    void setBranch();
    bool isFull() const { return bool(activeBird); }
    void setBird(Bird* bird);
    void setSlotFree() { activeBird = nullptr; }
    landingSlot* nextSlot();
    landingSlot* previousSlot();
    bool isMiddleSlot() const { return index == 1; }
    Bird* getActiveBird() const { return activeBird.get(); }
    Branch* getBranch() const { return rootBranch.get(); }
};
