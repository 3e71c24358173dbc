/*
 * Turns a pushed game result into a change of the live feed. Start settles the address, registers
 * the handlers and then connects. HandleGameEnd parses and checks an event and queues it through
 * main_manager::RunOnMainThread; ApplyGameEnd then changes the list held by RankManager and raises
 * OnSocketGameEnd, so nothing here touches that list from the socket's thread.
 */
#include "server/SocketManager.h"

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/net/SocketIoClient.h"
#include "platform/net/Url.h"
#include "ranked/RankManager.h"
#include "server/GlobalThreeItem.h"
#include "server/RestAPI.h"
#include "shell/main_manager.h"

engine::Event<> SocketManager::OnSocketGameEnd;

// Defined here because unique_ptr needs the complete SocketIoClient to delete it, and the header
// only declares the name.
SocketManager::~SocketManager() = default;

std::string SocketManager::AddressFor(const std::string& gameServerUrl, std::string* error) {
    auto url = engine::parseAllowedUrl(gameServerUrl, "http", error);
    if (!url) return "";
    bool secure = url->secure();
    bool defaultPort = url->port == (secure ? 443 : 80);
    return (secure ? "wss://" : "ws://") + url->host + (defaultPort ? "" : ":" + std::to_string(url->port));
}

void SocketManager::Start() {
    SERVER_URL = engine::Config::getString("socketUrl", "");
    if (SERVER_URL.empty()) {
        std::string server = engine::Config::getString("gameServerUrl", RestAPI::kDefaultServer), why;
        SERVER_URL = AddressFor(server, &why);
        if (SERVER_URL.empty()) {
            engine::Log::warning("socket: no address from gameServerUrl \"" + server + "\" (" + why +
                                 "); the live feed changes only when it is fetched");
            return;
        }
    }
    socket_ = std::make_unique<engine::SocketIoClient>(SERVER_URL);
    engine::SocketIoClient* socket = socket_.get();
    auto connected = [socket](const std::string&) {
        engine::Log::info("Socket Connected");
        socket->Emit("hello");
    };
    socket_->On("connect", connected);
    socket_->On("connection", connected);
    socket_->On("gameEnd", &SocketManager::HandleGameEnd);
    // Connects last, so that no event can arrive before its handler is registered.
    socket_->Connect();
}

void SocketManager::HandleGameEnd(const std::string& argsJson) {
    engine::Log::info("Socket Connected " + argsJson);
    std::string why;
    auto args = engine::parseJson(argsJson, &why);
    // The read of element 0 below needs a non-empty array; a filled why also serves as the flag
    // that skips it.
    if (args && (!args->is_array() || args->empty())) why = "no first argument";
    auto entry = args && why.empty() ? GlobalThreeItem::ReadEntry((*args)[0], &why) : std::nullopt;
    if (entry && !entry->endDate) why = "end_date is no date: " + entry->endDateText;
    if (!entry || !entry->endDate) {
        engine::Log::warning("gameEnd event dropped: " + why);
        return;
    }
    // The task owns the moved entry, so it can run after this call has returned; endDate was
    // checked above.
    main_manager::RunOnMainThread.push(
        [e = std::move(*entry)] { ApplyGameEnd(e.user, e.level, e.rank, e.totalPlayers, *e.endDate); });
}

void SocketManager::ApplyGameEnd(User user, int32_t level, int32_t rank, int32_t totalPlayers,
                                 engine::DateTime endDate) {
    RankManager* ranks = RankManager::Instance();
    if (!ranks || !ranks->GlobalThreeItems) {
        engine::Log::info("gameEnd event dropped: the live feed is not loaded");
        return;
    }
    // Inserting and then dropping the last keeps the length: A, B, C becomes N, A, B. An empty
    // feed stays empty, and the event is still raised.
    auto& list = *ranks->GlobalThreeItems;
    list.insert(list.begin(), GlobalThreeItem(std::move(user), level, rank, totalPlayers, endDate));
    list.pop_back();
    OnSocketGameEnd.raise();
}
