#pragma once
// Socket.IO (protocol 5) over Engine.IO 4 on a WebSocket, on a thread of its own. Handlers run on that
// thread. Emits never block; they are buffered while the connection is down and sent once the default
// namespace is connected. A lost connection is retried with the reference clients' default backoff:
// 1 s doubling up to 5 s, with ±50% jitter; a deliberate disconnect by the server is not retried.
// The destructor closes everything and never hangs, also when called from one of the client's own
// handlers.
//
// Addresses: ws:// for loopback hosts only, wss:// (peer and host name verified against the system's
// authorities and those of the file the setting "tlsCaFile" names) for any host.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class SocketIoClient {
  public:
    // `argsJson` is the JSON array of the event's arguments (the event name left out); "[]" for the
    // client's own "connect" event, raised each time the namespace connects.
    using Handler = std::function<void(const std::string& argsJson)>;

    // The backoff before the first retry and its ceiling; tests shorten them.
    struct Reconnect {
        std::chrono::milliseconds delay{1000};
        std::chrono::milliseconds delayMax{5000};
    };

    explicit SocketIoClient(std::string url);
    SocketIoClient(std::string url, Reconnect reconnect);
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // Thread-safe; may be called before or after Connect.
    void On(const std::string& event, Handler handler);
    // Starts connecting and returns at once. A refused address is logged and nothing starts.
    void Connect();
    // `argsJson` must be a JSON array (the arguments after the name); anything else is logged and dropped.
    void Emit(const std::string& event, const std::string& argsJson = "[]");

    bool connected() const;
    // Sessions opened so far (the namespace connected), for tests of reconnection.
    int connectCount() const;
    // True once the client has stopped for good (the server ended the session, or it is closing): no
    // reconnection follows.
    bool stopped() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
