/*
 * Fetches four lists from the game server, each in its own coroutine that wraps a RestAPI request
 * in CoroutineWithData, waits for it and stores the outcome. Three lists are fetched side by side
 * on start and on each return home; the ranking of a single game is fetched on request. A field is
 * assigned before its event is raised, so a listener finds the new list in place.
 */
#include "ranked/RankManager.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "server/CoroutineWithData.h"
#include "server/RestAPI.h"
#include "shell/main_manager.h"

engine::Event<> RankManager::OnGlobalThreeListUpdated;
engine::Event<> RankManager::OnLatestGamesUpdated;
engine::Event<> RankManager::OnGameRankUsersUpdated;

void RankManager::fields(engine::FieldVisitor& v) {
    v.method("GameRankUsersRequest", [this] { GameRankUsersRequest(); });
}

void RankManager::OnEnable() {
    // Held only while the component is enabled, so a return home in between starts no fetch.
    returnHome_ = engine::Subscription(main_manager::OnReturnHome, [this] { OnReturnHome(); });
}

void RankManager::OnDisable() {
    returnHome_.reset();
}

void RankManager::GetRanks() {
    StartCoroutine(GetRankList());
    StartCoroutine(GetGlobalThreeList());
    StartCoroutine(GetLatestGames());
}

void RankManager::GameRankUsersRequest() {
    StartCoroutine(GetGameRankUsers());
}

engine::Sequence RankManager::GetRankList() {
    CoroutineWithData cd(this, RestAPI::GetRankedList());
    co_await cd.coroutine;
    // A failed or unsent request stores null here, which replaces the previous leaderboard.
    RankUI = cd.resultAs<::RankUI>();
}

engine::Sequence RankManager::GetGlobalThreeList() {
    if (main_manager* mm = main_manager::Instance(); mm && mm->globalThreeLoading)
        mm->globalThreeLoading->SetActive(true);
    CoroutineWithData cd(this, RestAPI::GetGlobalThreeList());
    co_await cd.coroutine;
    GlobalThreeItems = cd.resultAs<std::vector<GlobalThreeItem>>();
    // Raised after a failure too, with GlobalThreeItems null; the other two events need a list
    // with entries.
    OnGlobalThreeListUpdated.raise();
}

engine::Sequence RankManager::GetLatestGames() {
    CoroutineWithData cd(this, RestAPI::GetLatestGames());
    co_await cd.coroutine;
    LatestGames = cd.resultAs<std::vector<GameData>>();
    if (!LatestGames) co_return;
    engine::Log::info("LATEST GAME COUNT: " + std::to_string(LatestGames->size()));
    // An empty list is stored but not announced.
    if (!LatestGames->empty()) OnLatestGamesUpdated.raise();
}

engine::Sequence RankManager::GetGameRankUsers() {
    CoroutineWithData cd(this, RestAPI::GetGameRankUsers());
    co_await cd.coroutine;
    GameRankUsers = cd.resultAs<std::vector<GameRankUser>>();
    if (!GameRankUsers) co_return;
    engine::Log::info("GAME RANK USERS COUNT: " + std::to_string(GameRankUsers->size()));
    if (!GameRankUsers->empty()) OnGameRankUsersUpdated.raise();
}
