#pragma once
// The game's client of its game server: seven GET requests, each a step sequence that sends once,
// waits for the reply and produces a record (or nothing on failure). Callers that need the record run
// the request through CoroutineWithData.
#include <any>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Sequence.h"
#include "platform/net/HttpClient.h"

class RestAPI : public engine::Component {
    ENGINE_COMPONENT(RestAPI)
  public:
    // The base address when the setting "gameServerUrl" is missing.
    static constexpr const char* kDefaultServer = "http://127.0.0.1:3000";
    // The address table, from the setting "gameServerUrl"; filled before the first request.
    static inline std::string RootIP;
    static inline std::string RootRegisterURL;
    static inline std::string RootUpdateOneSignalURL;
    static inline std::string RootStartGameURL;
    static inline std::string RootEndGameURL;
    static inline std::string RootRankedURL;
    static inline std::string RootLatestGamesURL;
    static inline std::string RootGameRankUsersURL;
    static inline std::string RootGlobalThreeURL;

    static engine::Event<> OnRankUpdated;
    static engine::Event<> OnRankError;

    // Value produced: the reply object (shared engine::Json).
    static engine::Sequence RegisterUser(std::string username);
    // Value produced: the reply object (shared engine::Json); stores "_id" as "gameID".
    static engine::Sequence StartGame(int level);
    // status 1 solved, 0 lost or abandoned. Value produced: shared EndGameResult.
    static engine::Sequence EndGame(int status);
    // Value produced: shared RankUI.
    static engine::Sequence GetRankedList();
    // Value produced: shared std::vector<GameData>.
    static engine::Sequence GetLatestGames();
    // Value produced: shared std::vector<GameRankUser>.
    static engine::Sequence GetGameRankUsers();
    // Value produced: shared std::vector<GlobalThreeItem>.
    static engine::Sequence GetGlobalThreeList();

    static void CheckError(int errorCode);

    // The second step of each request: reads a completed reply and produces the request's value
    // (empty after a failure), with its log lines, events and stored id.
    static std::any ReadRegisterUser(const engine::HttpResponse& r);
    static std::any ReadStartGame(const engine::HttpResponse& r);
    static std::any ReadEndGame(const engine::HttpResponse& r);
    static std::any ReadRankedList(const engine::HttpResponse& r);
    static std::any ReadLatestGames(const engine::HttpResponse& r);
    static std::any ReadGameRankUsers(const engine::HttpResponse& r);
    static std::any ReadGlobalThreeList(const engine::HttpResponse& r);

    // Reads the address table from the settings (done once by the first request).
    static void LoadAddresses();
};
