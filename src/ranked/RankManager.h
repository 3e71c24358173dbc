#pragma once
// The cache of the online lists. Only the part the live socket needs is declared here so far (the
// instance and the live-feed list); the ranked subsystem adds the other lists, the fetches and events.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "server/GlobalThreeItem.h"

class RankManager : public engine::Component {
    ENGINE_COMPONENT(RankManager)
public:
    static RankManager* Instance() { return _instance.get(); }

    // The live feed in the server's order; null until the first fetch and after a failed one.
    std::shared_ptr<std::vector<GlobalThreeItem>> GlobalThreeItems;

    void Awake() override { _instance = this; }

private:
    static inline engine::Ref<RankManager> _instance;
};
