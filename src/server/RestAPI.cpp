/*
 * Sends the game server's requests as HTTP GETs and turns the replies into records. Each request
 * sequence yields the pending operation and then whatever its Read function makes of the response,
 * which CoroutineWithData keeps for the waiting caller. A Read function returns a shared pointer
 * inside std::any, or an empty any on failure, which the caller sees as null. The game id stored
 * from a start reply is the one the end and per-game ranking requests send, so a game has to be
 * started before either.
 */
#include "server/RestAPI.h"

#include <memory>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/Url.h"
#include "platform/sdk/device/Device.h"
#include "platform/store/KeyValueStore.h"
#include "server/EndGameResult.h"
#include "server/ErrorCodes.h"
#include "server/GameData.h"
#include "server/GameRankUser.h"
#include "server/GlobalThreeItem.h"
#include "server/RankUI.h"
#include "shell/main_manager.h"

engine::Event<> RestAPI::OnRankUpdated;
engine::Event<> RestAPI::OnRankError;

namespace {
using engine::EscapeQueryValue;
using engine::HttpResponse;
using engine::Json;
using engine::Log;

// Limits how much of the live feed's body goes into the log, 16384 bytes; the body itself is still
// read whole.
constexpr size_t kMaxLoggedBody = 16 * 1024;

bool addressesLoaded = false;

void ensureAddresses() {
    // Each request calls this first, so the addresses are built on first use; calling
    // LoadAddresses directly builds them again.
    if (!addressesLoaded) RestAPI::LoadAddresses();
}

engine::Completion<HttpResponse> send(const std::string& url) {
    Log::info("EXECUTING URL " + url);
    return engine::HttpClient::instance().get(url);
}

std::string storedGameID() {
    // ReadStartGame writes this key, so it names the last game the server agreed to start.
    return engine::KeyValueStore::instance().GetString("gameID", "");
}

// The reply as JSON of the expected kind, or nullopt with the reason logged.
std::optional<Json> readBody(const HttpResponse& r, bool wantArray, const char* what) {
    std::string why;
    auto j = engine::parseJson(r.body, &why);
    // Valid JSON of the wrong kind counts as unreadable too: an object where a list is wanted
    // gives "expected a JSON array, got object".
    if (j && (wantArray ? !j->is_array() : !j->is_object())) {
        why = std::string("expected a JSON ") + (wantArray ? "array" : "object") + ", got " + j->type_name();
        j.reset();
    }
    if (!j) Log::warning(std::string(what) + " reply not read: " + why);
    return j;
}

// An object reply that carries "error" in place of its data: logs the code, true.
bool takeError(const Json& obj) {
    auto it = obj.find("error");
    if (it == obj.end()) return false;
    if (auto code = engine::jsonToInt32(*it))
        RestAPI::CheckError(*code);
    else
        Log::warning("server error of unknown form: " + engine::jsonText(*it));
    // True even when the code could not be read: the presence of "error" alone makes the callers
    // drop the reply.
    return true;
}

// The records of an array; an element that cannot be read is skipped with a warning, the rest kept.
template <class R>
std::vector<R> readEach(const Json& array, const char* what) {
    std::vector<R> out;
    out.reserve(array.size());
    // The index in the warning is the place in the reply, not in the output, which closes up over
    // skipped elements.
    for (size_t i = 0; i < array.size(); ++i) {
        std::string why;
        if (auto rec = engine::readRecord<R>(array[i], &why))
            out.push_back(std::move(*rec));
        else
            Log::warning(std::string(what) + " entry " + std::to_string(i) + " skipped: " + why);
    }
    return out;
}

// Nothing produced: the runner's result goes back to null.
std::any none() {
    // The cast in resultAs finds no pointer in an empty any and gives null.
    return {};
}
}  // namespace

void RestAPI::LoadAddresses() {
    // The configured address wins over the default. Slashes at its end are cut off, since the
    // paths below begin with one.
    std::string base = engine::Config::getString("gameServerUrl", kDefaultServer);
    while (!base.empty() && base.back() == '/') base.pop_back();
    RootIP = base;
    RootRegisterURL = base + "/users/register";
    RootUpdateOneSignalURL = base + "/users/updateOneSignalToken";
    RootStartGameURL = base + "/users/startGame";
    RootEndGameURL = base + "/users/endGame";
    RootRankedURL = base + "/users/getRankedList";
    RootLatestGamesURL = base + "/users/getLatestGames";
    RootGameRankUsersURL = base + "/users/getGameRankUsers";
    RootGlobalThreeURL = base + "/users/getGlobalLastThreeGames";
    addressesLoaded = true;
}

void RestAPI::CheckError(int errorCode) {
    // The enum has a fixed underlying type, so casting an unlisted code is valid; it reaches the
    // default and logs nothing.
    switch (ErrorCodes(errorCode)) {
        case ErrorCodes::not_found_user:
            Log::error("Exception: User is not found");
            break;
        case ErrorCodes::request_input_missing:
            Log::error("Exception: Request input is missing");
            break;
        case ErrorCodes::not_found_game:
            Log::error("Exception: Game is not found");
            break;
        case ErrorCodes::game_already_end:
            Log::error("Exception: Game is already ended");
            break;
        case ErrorCodes::game_failed:
            Log::info("Exception: Game is done with failure");
            break;
        default:
            break;
    }
}

engine::Sequence RestAPI::RegisterUser(std::string username) {
    ensureAddresses();
    // The values are escaped because a name such as "a&b" would otherwise end early and start
    // another parameter.
    auto op = send(RootRegisterURL + "?deviceID=" + EscapeQueryValue(engine::Device::uniqueIdentifier()) +
                   "&device_Lang=" + EscapeQueryValue(engine::Device::systemLanguage()) +
                   "&userPlatform=" + EscapeQueryValue(engine::Device::platformName()) +
                   "&username=" + EscapeQueryValue(username));
    // Makes the pending operation the sequence's last value while the request runs; the next line
    // waits for it and replaces it with the record.
    co_yield op;
    co_yield ReadRegisterUser(co_await op);
}

engine::Sequence RestAPI::StartGame(int level) {
    ensureAddresses();
    // The server cannot start a game for no player; the caller sees a failed request.
    if (main_manager::userID().empty()) {
        Log::warning("start game not sent: no player registered");
        co_return;
    }
    auto op = send(RootStartGameURL + "?userID=" + EscapeQueryValue(main_manager::userID()) +
                   "&level=" + std::to_string(level));
    co_yield op;
    co_yield ReadStartGame(co_await op);
}

engine::Sequence RestAPI::EndGame(int status) {
    ensureAddresses();
    // Only the stored game id goes along, so there is no check for a registered player as in
    // StartGame.
    auto op = send(RootEndGameURL + "?gameID=" + EscapeQueryValue(storedGameID()) +
                   "&status=" + std::to_string(status));
    co_yield op;
    co_yield ReadEndGame(co_await op);
}

engine::Sequence RestAPI::GetRankedList() {
    ensureAddresses();
    std::string userID = main_manager::userID();
    // Ends without yielding anything, so the caller's result is empty just as after a failed
    // request, but neither rank event is raised.
    if (userID.empty()) co_return;
    auto op = send(RootRankedURL + "?userID=" + EscapeQueryValue(userID));
    co_yield op;
    co_yield ReadRankedList(co_await op);
}

engine::Sequence RestAPI::GetLatestGames() {
    ensureAddresses();
    std::string userID = main_manager::userID();
    if (userID.empty()) co_return;
    auto op = send(RootLatestGamesURL + "?userID=" + EscapeQueryValue(userID));
    co_yield op;
    co_yield ReadLatestGames(co_await op);
}

engine::Sequence RestAPI::GetGameRankUsers() {
    ensureAddresses();
    if (main_manager::userID().empty()) co_return;
    // The registered player is only a precondition; the request itself names the game.
    auto op = send(RootGameRankUsersURL + "?gameID=" + EscapeQueryValue(storedGameID()));
    co_yield op;
    co_yield ReadGameRankUsers(co_await op);
}

engine::Sequence RestAPI::GetGlobalThreeList() {
    ensureAddresses();
    // The feed is the same request for everyone, so it also goes out before a player is
    // registered.
    auto op = send(RootGlobalThreeURL);
    co_yield op;
    co_yield ReadGlobalThreeList(co_await op);
}

std::any RestAPI::ReadRegisterUser(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    std::optional<Json> obj;
    // With any other status obj stays empty, so the test below covers a bad status, an unreadable
    // body and a server error alike.
    if (r.status == 200) obj = readBody(r, false, "registration");
    if (!obj || takeError(*obj)) return none();
    return std::make_shared<Json>(std::move(*obj));
}

std::any RestAPI::ReadStartGame(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    std::optional<Json> obj;
    if (r.status == 200) obj = readBody(r, false, "start game");
    if (!obj || takeError(*obj)) return none();
    auto id = obj->contains("_id") ? engine::jsonToText((*obj)["_id"]) : std::nullopt;
    // A missing, unconvertible or empty id is turned away before the store is touched, so the
    // previous gameID stays.
    if (!id || id->empty()) {
        Log::warning("start game reply not read: no game id");
        return none();
    }
    Log::info("start gameID " + *id);
    auto& store = engine::KeyValueStore::instance();
    // Stored before the reply is handed back, so code waiting for the start can already send
    // requests that use the new id.
    store.SetString("gameID", *id);
    store.Save();
    return std::make_shared<Json>(std::move(*obj));
}

std::any RestAPI::ReadEndGame(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    std::optional<Json> obj;
    if (r.status == 200) obj = readBody(r, false, "end game");
    if (!obj || takeError(*obj)) return none();
    engine::JsonReader reader(*obj);
    int32_t totalTime = 0, rank = 0, totalPlayers = 0, level = 0;
    // Without these checks a missing key would keep its 0 and be shown as a real rank or time.
    for (const char* key : {"totalTime", "rank", "totalPlayers", "level"}) reader.require(key);
    reader.integer("totalTime", totalTime);
    reader.integer("rank", rank);
    reader.integer("totalPlayers", totalPlayers);
    reader.integer("level", level);
    if (!reader.ok()) {
        Log::warning("end game reply not read: " + reader.error());
        return none();
    }
    // The total time goes in as the score, in milliseconds.
    return std::make_shared<EndGameResult>(totalTime, rank, totalPlayers, level);
}

// Once a response is read, exactly one event follows: OnRankError on either failure exit,
// OnRankUpdated on success.
std::any RestAPI::ReadRankedList(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    std::optional<Json> obj;
    if (r.status == 200) obj = readBody(r, false, "leaderboard");
    if (!obj || takeError(*obj)) {
        OnRankError.raise();
        return none();
    }
    auto users = obj->find("users");
    // A null "users" is no array either and is reported as missing.
    if (users == obj->end() || !users->is_array()) {
        Log::warning(std::string("leaderboard reply not read: ") + (users == obj->end() || users->is_null()
                                                                        ? "missing \"users\""
                                                                        : "\"users\" is no array"));
        OnRankError.raise();
        return none();
    }
    // "userRank" is read by nothing; a value of another kind leaves it 0.
    int32_t myRank = 0;
    if (auto rank = obj->find("userRank"); rank != obj->end())
        myRank = engine::jsonToInt32(*rank).value_or(0);
    std::optional<User> userData;
    // An absent or null own record is accepted silently, and an unreadable one costs only itself:
    // the leaderboard is still delivered, and RankListUI then marks no row as the player's own.
    if (auto own = obj->find("userData"); own != obj->end() && !own->is_null()) {
        std::string why;
        userData = engine::readRecord<User>(*own, &why);
        if (!userData) Log::warning("leaderboard's own record not read: " + why);
    }
    // Unreadable players are left out and the later ones move up, so a position in users can
    // differ from the one in the reply.
    auto rankUI =
        std::make_shared<RankUI>(readEach<User>(*users, "leaderboard"), myRank, std::move(userData));
    // Raised before the record reaches the waiting caller, so RankManager still holds its previous
    // leaderboard while the listeners run.
    OnRankUpdated.raise();
    return rankUI;
}

namespace {
// The array replies: "[]" is an empty list without further reading.
template <class R>
std::shared_ptr<std::vector<R>> readList(const HttpResponse& r, const char* what) {
    auto list = std::make_shared<std::vector<R>>();
    // An exact match only; an empty array written with spaces is parsed below and gives an empty
    // list as well.
    if (r.body == "[]") return list;
    auto arr = readBody(r, true, what);
    // Null stands for an unreadable reply only, while an empty list is a valid pointer.
    // RankManager treats the two differently.
    if (!arr) return nullptr;
    *list = readEach<R>(*arr, what);
    return list;
}
}  // namespace

std::any RestAPI::ReadLatestGames(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    if (r.status != 200) {
        Log::info("ERROR Response Code" + std::to_string(r.status));
        return none();
    }
    auto games = readList<GameData>(r, "latest games");
    // A null pointer wrapped in std::any would still count as a value, so the failure is returned
    // as an empty any instead.
    if (!games) return none();
    if (r.body != "[]") Log::info("Latest Games Count: " + std::to_string(games->size()));
    return games;
}

std::any RestAPI::ReadGameRankUsers(const HttpResponse& r) {
    Log::info("Exists User Code " + std::to_string(r.status));
    if (r.status != 200) return none();
    auto ranks = readList<GameRankUser>(r, "game ranking");
    // Same conversion of a null list to an empty any as in ReadLatestGames.
    if (!ranks) return none();
    return ranks;
}

std::any RestAPI::ReadGlobalThreeList(const HttpResponse& r) {
    Log::info("Response Code " + std::to_string(r.status));
    if (r.status != 200) {
        Log::info(RootGlobalThreeURL + " ERROR Response Code " + std::to_string(r.status));
        return none();
    }
    Log::info("Global Three List: " +
              (r.body.size() > kMaxLoggedBody ? r.body.substr(0, kMaxLoggedBody) + "..." : r.body));
    auto arr = readBody(r, true, "live feed");
    if (!arr) return none();
    // Filled by hand rather than through readList, because GlobalThreeItem has no mapJson and can
    // only be built with a parsed end time.
    auto items = std::make_shared<std::vector<GlobalThreeItem>>();
    for (const Json& element : *arr) {
        std::string why;
        auto entry = GlobalThreeItem::ReadEntry(element, &why);
        if (!entry) {
            Log::warning("live feed entry skipped: " + why);
            continue;
        }
        // The entry is well formed but has no usable time, so it alone is dropped and the rest of
        // the feed is kept. If every entry is dropped, the result is an empty list, not a failure.
        if (!entry->endDate) {
            Log::warning("Failed to parse date string: " + entry->endDateText);
            continue;
        }
        items->emplace_back(std::move(entry->user), entry->level, entry->rank, entry->totalPlayers,
                            *entry->endDate);
    }
    return items;
}
