#pragma once
// The cache of the game server's online lists: the leaderboard, the live feed, the player's latest
// ranked games and the ranking of the last ranked game. Each fetch puts a new list (or null after a
// failure) in its field; views read the fields when they are built.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "server/GameData.h"
#include "server/GameRankUser.h"
#include "server/GlobalThreeItem.h"
#include "server/RankUI.h"

class RankManager : public engine::Component {
    ENGINE_COMPONENT(RankManager)
  public:
    std::shared_ptr<::RankUI> RankUI;
    // In the server's order; SocketManager::ApplyGameEnd puts new games at the head.
    std::shared_ptr<std::vector<GlobalThreeItem>> GlobalThreeItems;
    std::shared_ptr<std::vector<GameData>> LatestGames;
    std::shared_ptr<std::vector<GameRankUser>> GameRankUsers;

    static engine::Event<> OnGlobalThreeListUpdated;
    static engine::Event<> OnLatestGamesUpdated;
    static engine::Event<> OnGameRankUsersUpdated;

    static RankManager* Instance() { return _instance.get(); }

    void fields(engine::FieldVisitor& v) override;

    void Awake() override { _instance = this; }
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { GetRanks(); }

    // Starts the leaderboard, live-feed and latest-games fetches side by side and returns at once.
    void GetRanks();
    engine::Sequence GetRankList();
    engine::Sequence GetGlobalThreeList();
    engine::Sequence GetLatestGames();
    engine::Sequence GetGameRankUsers();
    void GameRankUsersRequest();
    void OnReturnHome() { GetRanks(); }

  private:
    static inline engine::Ref<RankManager> _instance;
    engine::Subscription returnHome_;
};
