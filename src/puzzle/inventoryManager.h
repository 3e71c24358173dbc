#pragma once
// Holds one bird template per kind and draws distinct kinds at random.
#include <vector>

#include "platform/core/Component.h"

class Bird;

class inventoryManager : public engine::Component {
    ENGINE_COMPONENT(inventoryManager)
  public:
    static inventoryManager* Instance() { return _instance.get(); }

    std::vector<engine::Ref<Bird>> availableBirds;
    std::vector<engine::Ref<Bird>> allBirds;

    void fields(engine::FieldVisitor& v) override;

    void Awake() override;

    // `count` distinct templates in random order; never more than there are templates.
    std::vector<Bird*> getBirds(int count) const;

  private:
    static inline engine::Ref<inventoryManager> _instance;
};
