#pragma once
// Turns a tap into a move: a ray from the main camera picks a bird or a branch.
#include <vector>

#include "platform/core/Component.h"

class Bird;
class Branch;

class tapManager : public engine::Component {
    ENGINE_COMPONENT(tapManager)
  public:
    static tapManager* Instance() { return _instance.get(); }

    std::vector<engine::Ref<Bird>> selectedBirds;

    void fields(engine::FieldVisitor& v) override;

    void Start() override { resetSelection(); }
    void Update() override;

    void resetSelection();
    void tappedBranch(Branch* branch);
    void tappedBird(Bird* bird);

  private:
    static inline engine::Ref<tapManager> _instance;
    void shuffle(Branch* branch);
    void moveSelectionTo(Branch* branch);
};
