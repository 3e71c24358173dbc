#pragma once
// A tree of the board: the branches it carries.
#include <vector>

#include "platform/core/Component.h"

class Branch;

class Tree : public engine::Component {
    ENGINE_COMPONENT(Tree)
  public:
    std::vector<engine::Ref<Branch>> branches;

    void fields(engine::FieldVisitor& v) override;

    // Every branch starts hidden; the level switches on the ones it plays on.
    void Awake() override;
};
