#pragma once
// The live event socket: connects once in the first-frame step and keeps the connection for the run.
// "gameEnd" events are read on the socket's own thread and handed to the main thread, where the new
// game goes to the head of the live feed.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/net/DateTime.h"
#include "server/User.h"

namespace engine {
class SocketIoClient;
}

class SocketManager : public engine::Component {
    ENGINE_COMPONENT(SocketManager)
  public:
    ~SocketManager() override;

    // The socket address, set in the first-frame step: the game server's host from "gameServerUrl" under
    // ws:// (wss:// for https://), unless the setting "socketUrl" names another.
    static inline std::string SERVER_URL;
    static engine::Event<> OnSocketGameEnd;

    void Start() override;

    // The socket address of a game server's REST base address; empty, with the reason, when that is no
    // address the game may contact.
    static std::string AddressFor(const std::string& gameServerUrl, std::string* error);

    // On the socket's thread: reads the event and queues ApplyGameEnd; touches no game state.
    static void HandleGameEnd(const std::string& argsJson);
    // On the main thread: puts the game at the head of the live feed, keeping the feed's length.
    static void ApplyGameEnd(User user, int32_t level, int32_t rank, int32_t totalPlayers,
                             engine::DateTime endDate);

    // The connection, for tests; null before the first-frame step.
    engine::SocketIoClient* socket() const { return socket_.get(); }

  private:
    std::unique_ptr<engine::SocketIoClient> socket_;
};
