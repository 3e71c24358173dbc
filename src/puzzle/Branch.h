#pragma once
// A branch of a tree: its row of landing slots, the row check, the shuffle and the fall.
#include <vector>

#include "platform/core/Component.h"

class Bird;
class landingSlot;
namespace engine {
class MeshCollider;
class Rigidbody;
}  // namespace engine

class Branch : public engine::Component {
    ENGINE_COMPONENT(Branch)
  public:
    enum class side { left = 0, right = 1 };

    engine::Ref<engine::MeshCollider> meshCollider;
    int branchIndex = 0;
    engine::Ref<engine::Rigidbody> rb;
    side m_side = side::left;
    std::vector<engine::Ref<landingSlot>> slots;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;

    // The slot in front of / behind `slot`; null at the front / back.
    landingSlot* nextSlot(const landingSlot* slot) const;
    landingSlot* previousSlot(const landingSlot* slot) const;
    std::vector<landingSlot*> getFreeSlots() const;
    std::vector<landingSlot*> getFullSlots() const;
    // Front first; birds still flying here are included.
    std::vector<Bird*> getBirdsOnBranch() const;
    // The free slot furthest back, or null on a full branch.
    landingSlot* getBestFreeSlot() const;
    void swapBird(Bird* bird, landingSlot* swap_slot);

    void checkSlots();
    void sequentialDetected(std::vector<Bird*> birds);
    void crushBranch();
    void shuffleBranch();

  private:
    landingSlot* slotAt(int position) const;
};

ENGINE_ENUM_NAMES(Branch::side, {Branch::side::left, "left"}, {Branch::side::right, "right"})
