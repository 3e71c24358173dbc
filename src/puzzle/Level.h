#pragma once
// A level object of the scene: the hand-made layout of levels 0 to 2, the row length, and the size
// rules of a generated level (kinds, branches and tree heights by stored level).
#include <vector>

#include "platform/core/Component.h"

class Bird;
class Branch;
class landingSlot;

class Level : public engine::Component {
    ENGINE_COMPONENT(Level)
  public:
    // Tree heights of the ordinary and of the tall layout (many branches on a squarish screen).
    float defaultYPos = 21.6f;
    float yPosMultiple = 15.2f;
    engine::Ref<engine::GameObject> rightTree;
    engine::Ref<engine::GameObject> leftTree;
    engine::Dictionary<engine::Ref<Bird>, std::vector<engine::Ref<landingSlot>>> birdsAndSlots;
    int groupCount = 3;

    void fields(engine::FieldVisitor& v) override;

    bool isTutorialLevel() const;
    bool isLearningLevel() const;
    // Three copies of one random sequence of distinct kinds.
    std::vector<Bird*> getBirds();
    std::vector<Branch*> getBranches();
    void setTreePositions(int branchCount);

    // Size of a generated board for a stored level.
    static int kindCount(int storedLevel);
    static int branchCount(int storedLevel);

  private:
    static int sizeStep(int storedLevel);
    static int storedLevel();
};
