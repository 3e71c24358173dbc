// The only translation unit that includes Beast and Asio (they take seconds to parse).
#include "platform/net/SocketIoClient.h"

// clang-format off
#include <utility>  // before Asio: 1.74's awaitable.hpp uses std::exchange without including it
// clang-format on

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {
// Largest share of the delay that nextDelay adds or takes away: 1000 ms becomes anything from 500
// to 1500 ms.
constexpr double kRandomization = 0.5;
// Each stage gets this long for itself: the TCP connect, the TLS handshake, the WebSocket
// handshake, then the wait for the first packet.
constexpr auto kConnectTimeout = 10s;
constexpr size_t kMaxMessage = 1024 * 1024;
constexpr size_t kMaxBufferedEmits = 256;

// The shutdown waits this long for the connection to unwind before stopping the I/O loop outright.
constexpr auto kShutdownGrace = 2s;
}  // namespace

// Everything the client owns, shared with its I/O thread through a shared_ptr. runLoop makes one
// connection after another; each runs runPlain or runSecure, then runSession, which pairs readLoop
// with writer. Coroutines and handlers all run on the one I/O thread, so the queues and the
// session need no lock; other threads reach them by posting to io.
struct SocketIoClient::Impl {
    // Made on the first wss:// connection (I/O thread only): a ws:// address never needs it, and making
    // it sets up the TLS library, a visible part of the start-up.
    std::optional<asio::ssl::context> tls;
    // Destroyed after every I/O object below that uses it.
    asio::io_context io;
    // Keeps io.run() from returning when nothing is pending; the destructor drops it so that the
    // thread can finish.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    asio::steady_timer backoff{io};
    std::thread thread;
    std::promise<void> finishedPromise;
    // Must stay below finishedPromise, since members are initialised in the order they are
    // declared.
    std::future<void> finished = finishedPromise.get_future();

    std::string rawUrl;
    ParsedUrl url;
    Reconnect reconnect;

    // Guards handlers, which On changes from any thread while the I/O thread looks events up.
    std::mutex handlersMutex;
    std::map<std::string, std::vector<Handler>> handlers;

    // Set once by Connect after the address is accepted. Until then there is no thread to join and
    // Emit drops its events.
    std::atomic<bool> started{false};
    // Lets the destructor notice that it runs inside a handler, where joining the thread would
    // mean waiting for itself.
    std::atomic<std::thread::id> ioThread{};
    std::atomic<bool> closing{false};
    // True from the server's namespace connect packet until the connection ends; the writer holds
    // events back while it is false.
    std::atomic<bool> nsConnected{false};
    // The server disconnected or refused us: no reconnection, as the reference clients do.
    bool serverEnded = false;
    std::atomic<int> connects{0};
    std::atomic<bool> gaveUp{false};  // the connection loop has ended
    // Retries since the namespace last connected; the exponent of the backoff.
    int attempts = 0;
    bool quietFailure = false;  // one log line per run of failed attempts
    std::mt19937 rng{std::random_device{}()};

    // I/O thread only.
    std::deque<std::string> control;  // Engine.IO and namespace packets of the current session
    // Bounded by kMaxBufferedEmits.
    std::deque<std::string> emits;    // event packets, kept across sessions until sent
    // State shared by runSession, which holds it in its frame, and writer, which refers to it. The
    // two timers serve as condition variables: a wait is set to expire at the end of time, and
    // cancelling the timer wakes the waiter.
    struct Session {
        bool ended = false;
        bool writerDone = false;
        std::function<void()> close;  // abrupt close of the transport
        asio::steady_timer wake;
        asio::steady_timer done;
        explicit Session(asio::io_context& io) : wake(io), done(io) {}
    };
    // Points into the running runSession, and is null outside it.
    Session* session = nullptr;
    // Closes the transport being connected or used, so a shutdown cuts any wait short.
    std::function<void()> closeTransport;
    // Declared after the stream in runPlain and runSecure, so it is destroyed first and
    // closeTransport never outlives the stream it refers to.
    struct TransportGuard {
        Impl& im;
        ~TransportGuard() { im.closeTransport = nullptr; }
    };
    template <class WS>
    void setTransport(WS& ws) {
        // Closing the bare socket makes pending connects, reads and writes complete with an error,
        // which unwinds the coroutines waiting on them. There is no closing handshake to wait for.
        closeTransport = [&ws] {
            beast::error_code ec;
            beast::get_lowest_layer(ws).socket().close(ec);
        };
    }

    // The context and the system's certificates, on the first wss:// connection.
    asio::ssl::context& prepareTls() {
        if (tls) return *tls;
        tls.emplace(asio::ssl::context::tls_client);
        tls->set_default_verify_paths();
        tls->set_verify_mode(asio::ssl::verify_peer);
        // Adds authorities to the system's. A file that cannot be loaded is logged and does not
        // stop the connection attempt.
        if (std::string file = Config::getString("tlsCaFile"); !file.empty()) {
            beast::error_code ec;
            tls->load_verify_file(file, ec);
            if (ec)
                Log::error("cannot load the authorities of the setting tlsCaFile (" + file +
                           "): " + ec.message() + "; only the system's are trusted");
        }
        return *tls;
    }

    // Runs an event's handlers in the order they were added, on the I/O thread, so a slow handler
    // also holds up ping replies.
    void call(const std::string& event, const std::string& args) {
        std::vector<Handler> list;
        {
            std::lock_guard lock(handlersMutex);
            auto it = handlers.find(event);
            if (it == handlers.end()) return;
            // Copied so that the handlers run without the lock: one that calls On would otherwise
            // deadlock. A handler added meanwhile first sees the next event.
            list = it->second;
        }
        for (auto& h : list) {
            // An exception that escaped here would pass through readLoop and end the session.
            try {
                h(args);
            } catch (const std::exception& e) {
                Log::error("socket handler for \"" + event + "\" failed: " + e.what());
            } catch (...) {
                Log::error("socket handler for \"" + event + "\" failed");
            }
        }
    }

    // A wake-up cannot be lost: the writer checks the queues and starts its wait without giving up
    // the thread in between. While it is writing, the cancel does nothing, and it looks at the
    // queues again afterwards.
    void wakeWriter() {
        if (session) session->wake.cancel();
    }

    std::chrono::milliseconds nextDelay() {
        // The shift stops at 10 so that a long outage cannot overflow it. With a 1000 ms delay and
        // attempts at 2, ms is 4000; a draw of 0.5 gives a deviation of 1000, so the result is
        // 3000 or 5000.
        double ms = double(reconnect.delay.count()) * double(1 << std::min(attempts, 10));
        ++attempts;
        std::uniform_real_distribution<double> unit(0, 1);
        double deviation = ms * kRandomization * unit(rng);
        // An even first decimal of the draw shortens the delay, an odd one lengthens it.
        ms = (int(unit(rng) * 10) & 1) == 0 ? ms - deviation : ms + deviation;
        // The ceiling comes after the jitter, so delayMax is never exceeded.
        ms = std::min(ms, double(reconnect.delayMax.count()));
        return std::chrono::milliseconds(int64_t(ms));
    }

    // Ends only when the client is closing or the server ended the session; any other outcome,
    // exception or not, leads to a delay and another try.
    awaitable<void> runLoop() {
        while (!closing) {
            std::string why;
            try {
                if (url.secure()) {
                    co_await runSecure();
                } else {
                    co_await runPlain();
                }
                // Reached when runSession returns without an error, as after an Engine.IO close
                // packet.
                why = "connection closed";
            } catch (const std::exception& e) {
                why = e.what();
            }
            // Cleared before the delay, so that events emitted during the outage wait for the next
            // namespace connect.
            bool wasConnected = nsConnected.exchange(false);
            if (closing) break;
            if (serverEnded) {
                Log::info("socket " + rawUrl + ": disconnected by the server");
                break;
            }
            auto delay = nextDelay();
            if (wasConnected || !quietFailure)
                Log::info("socket " + rawUrl + ": " + why + "; reconnecting in " +
                          std::to_string(delay.count()) + " ms");
            quietFailure = true;
            backoff.expires_after(delay);
            beast::error_code ec;
            // The destructor cancels this wait. The error goes into ec instead of being thrown,
            // and the loop condition then sees closing.
            co_await backoff.async_wait(asio::redirect_error(use_awaitable, ec));
        }
        gaveUp = true;
    }

    // Called after a wait to abandon the connection during a shutdown; runLoop catches the
    // exception and leaves without logging it.
    void checkClosing() const {
        if (closing) throw std::runtime_error("closing");
    }

    awaitable<tcp::resolver::results_type> resolve() {
        tcp::resolver resolver(io);
        std::string host = url.host;
        // The parsed host keeps the brackets of an IPv6 address, which the resolver does not take:
        // "[::1]" becomes "::1".
        if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
        co_return co_await resolver.async_resolve(host, std::to_string(url.port), use_awaitable);
    }

    awaitable<void> runPlain() {
        auto endpoints = co_await resolve();
        websocket::stream<beast::tcp_stream> ws(io);
        // Set before connecting, so that a shutdown can also cut the connect short.
        setTransport(ws);
        TransportGuard guard{*this};
        beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
        co_await beast::get_lowest_layer(ws).async_connect(endpoints, use_awaitable);
        checkClosing();
        co_await runSession(ws);
    }

    awaitable<void> runSecure() {
        asio::ssl::context& context = prepareTls();
        auto endpoints = co_await resolve();
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws(io, context);
        setTransport(ws);
        TransportGuard guard{*this};
        beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
        co_await beast::get_lowest_layer(ws).async_connect(endpoints, use_awaitable);
        checkClosing();
        auto& stream = ws.next_layer();
        // Sends the host name in the TLS handshake (SNI), by which a server with several names
        // picks its certificate. It has to be set before the handshake.
        if (!SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str()))
            throw std::runtime_error("cannot set the TLS server name");
        // Keeps why the certificate was refused: the handshake itself only fails as "certificate verify
        // failed".
        std::string refused;
        // Called for the certificates of the chain in turn. A failure found by OpenSSL is refused
        // with its reason; otherwise the host name is checked, which concerns only the server's
        // own certificate. The callback writes to refused by reference, so that string must
        // outlive the handshake.
        stream.set_verify_callback(
            [&refused, host = url.host](bool preverified, asio::ssl::verify_context& ctx) {
                if (!preverified) {
                    refused = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.native_handle()));
                    return false;
                }
                if (asio::ssl::host_name_verification(host)(preverified, ctx)) return true;
                refused = "it is not for " + host;
                return false;
            });
        // Starts the time limit afresh, so a slow connect does not eat into the handshake's share.
        beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
        try {
            co_await stream.async_handshake(asio::ssl::stream_base::client, use_awaitable);
        } catch (const boost::system::system_error&) {
            // With no reason recorded, the handshake failed for something other than the
            // certificate, and the original error says more.
            if (refused.empty()) throw;
            throw std::runtime_error("TLS certificate refused: " + refused);
        }
        checkClosing();
        co_await runSession(ws);
    }

    // Runs one WebSocket session over either kind of stream: handshake, a writer coroutine beside
    // the read loop, then an orderly teardown. Throws when the session ended with an error.
    template <class WS>
    awaitable<void> runSession(WS& ws) {
        // The WebSocket stream has timeouts of its own from here on; the TCP stream's timer would
        // otherwise still fire and cut the session off.
        beast::get_lowest_layer(ws).expires_never();
        // Handshake limit, idle limit and no WebSocket pings. The idle limit is provisional until
        // the open packet names the server's intervals.
        websocket::stream_base::timeout opt{kConnectTimeout, kConnectTimeout, false};
        ws.set_option(opt);
        // A longer message fails the read, which ends the session and leads to a reconnection.
        ws.read_message_max(kMaxMessage);
        co_await ws.async_handshake(url.host + ":" + std::to_string(url.port),
                                    "/socket.io/?EIO=4&transport=websocket", use_awaitable);
        checkClosing();

        Session s(io);
        s.close = closeTransport;
        // Leftover control packets belong to the previous session; emits is kept on purpose.
        control.clear();
        // Set before the read loop starts, so that wakeWriter finds the session as soon as a
        // packet is queued.
        session = &s;
        asio::co_spawn(io, writer(ws, s), asio::detached);
        std::string why;
        try {
            co_await readLoop(ws);
        } catch (const std::exception& e) {
            // The error is kept and thrown again at the end because a coroutine cannot co_await
            // inside a catch block, and the writer must be waited for first.
            why = e.what();
        }
        // The order matters: ended stops the writer's loop, close aborts a write in progress, and
        // the cancel wakes an idle writer.
        s.ended = true;
        s.close();
        s.wake.cancel();
        // The writer refers to ws and s, so neither may be destroyed before it is done. If it
        // stopped first, after a write error, the loop is skipped.
        while (!s.writerDone) {
            s.done.expires_at(asio::steady_timer::time_point::max());
            beast::error_code ec;
            co_await s.done.async_wait(asio::redirect_error(use_awaitable, ec));
        }
        session = nullptr;
        if (!why.empty()) throw std::runtime_error(why);
    }

    // The one place that writes to the stream, since Beast allows a single write at a time;
    // everything else queues a packet and calls wakeWriter.
    template <class WS>
    awaitable<void> writer(WS& ws, Session& s) {
        while (!s.ended) {
            // Control packets go first, and events wait for the namespace: the server must see
            // "40" and answer it before any event.
            std::deque<std::string>* from = !control.empty()                  ? &control
                                            : (nsConnected && !emits.empty()) ? &emits
                                                                              : nullptr;
            if (!from) {
                s.wake.expires_at(asio::steady_timer::time_point::max());
                beast::error_code ec;
                co_await s.wake.async_wait(asio::redirect_error(use_awaitable, ec));
                continue;
            }
            // Taken out of the queue first, as the queue can change during the write, while the
            // buffer must stay valid until the write completes.
            std::string msg = std::move(from->front());
            from->pop_front();
            beast::error_code ec;
            ws.text(true);
            co_await ws.async_write(asio::buffer(msg), asio::redirect_error(use_awaitable, ec));
            if (ec) {
                s.ended = true;
                // Makes the pending read in readLoop fail, which brings runSession to its
                // teardown.
                s.close();
            }
        }
        s.writerDone = true;
        s.done.cancel();
    }

    // Reads packets until the session ends. Returns on a close packet, a namespace end or a
    // shutdown, and throws on a read error or a bad first packet.
    template <class WS>
    awaitable<void> readLoop(WS& ws) {
        beast::flat_buffer buffer;
        bool opened = false;
        for (;;) {
            // Reads append to the buffer, so without this a message would still carry the one
            // before it.
            buffer.clear();
            beast::error_code ec;
            co_await ws.async_read(buffer, asio::redirect_error(use_awaitable, ec));
            if (ec) throw std::runtime_error(ec.message());
            if (closing) co_return;
            std::string msg = beast::buffers_to_string(buffer.data());
            if (msg.empty()) continue;
            char type = msg[0];
            // The first packet must be the Engine.IO open packet, "0" followed by a JSON object;
            // nothing else is handled before it.
            if (!opened) {
                if (type != '0') throw std::runtime_error("no Engine.IO open packet");
                auto open = parseJson(std::string_view(msg).substr(1), nullptr);
                if (!open || !open->is_object()) throw std::runtime_error("malformed Engine.IO open packet");
                int64_t interval = open->value("pingInterval", 25000),
                        timeout = open->value("pingTimeout", 20000);
                // The server pings once per interval, so silence for longer than interval plus
                // timeout means a dead connection: 25000 + 20000 gives 45 s. The clamp keeps odd
                // values from the server between 1 s and 10 minutes.
                auto idle = std::chrono::milliseconds(std::clamp<int64_t>(interval + timeout, 1000, 600000));
                websocket::stream_base::timeout opt{kConnectTimeout, idle, false};
                ws.set_option(opt);
                opened = true;
                // An Engine.IO message (4) holding a Socket.IO connect (0) for the default
                // namespace.
                control.push_back("40");
                wakeWriter();
                continue;
            }
            if (type == '2') {  // server ping
                // The pong goes ahead of other queued packets, since a late one makes the server
                // drop the connection.
                control.push_front("3");
                wakeWriter();
            } else if (type == '1') {
                co_return;
            } else if (type == '4') {
                // The leading "4" only marks an Engine.IO message; the rest is the Socket.IO
                // packet.
                if (!handleSocketPacket(msg.substr(1))) co_return;
            }
        }
    }

    // Returns false when the server ended the namespace session.
    bool handleSocketPacket(const std::string& p) {
        if (p.empty()) return true;
        char type = p[0];
        size_t i = 1;
        // Packets for other namespaces are not ours.
        if (i < p.size() && p[i] == '/') return true;
        if (type == '0') {
            // All state is updated before the "connect" handlers run, so they already see
            // connected() as true and the new connectCount().
            nsConnected = true;
            // The next outage starts again from the shortest delay and gets a log line of its own.
            attempts = 0;
            quietFailure = false;
            ++connects;
            wakeWriter();
            call("connect", "[]");
            return true;
        }
        if (type == '1') {
            // Tells runLoop to stop instead of reconnecting; returning false ends readLoop.
            serverEnded = true;
            return false;
        }
        if (type == '4') {
            Log::warning("socket " + rawUrl + ": connection refused by the server: " + p.substr(1));
            serverEnded = true;
            return false;
        }
        if (type != '2') return true;                            // acks and binary packets are not used
        while (i < p.size() && p[i] >= '0' && p[i] <= '9') ++i;  // ack id
        std::string why;
        // For 212["chat",1] the type is 2 and the ack id 12, so parsing starts at index 3, the
        // bracket.
        auto parsed = parseJson(std::string_view(p).substr(i), &why);
        if (!parsed || !parsed->is_array() || parsed->empty() || !(*parsed)[0].is_string()) {
            Log::warning("socket " + rawUrl + ": malformed event packet dropped" +
                         (why.empty() ? std::string() : " (" + why + ")"));
            return true;
        }
        nlohmann::json& arr = *parsed;
        std::string name = arr[0].get<std::string>();
        // Handlers get the arguments alone: ["chat",1,2] calls the handlers of "chat" with [1,2].
        arr.erase(arr.begin());
        // Invalid UTF-8 is replaced; dump would throw on it by default.
        call(name, arr.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return true;
    }
};

SocketIoClient::SocketIoClient(std::string url) : SocketIoClient(std::move(url), Reconnect{}) {}

// Only stores the settings; the address is checked in Connect.
SocketIoClient::SocketIoClient(std::string url, Reconnect reconnect) : impl_(std::make_shared<Impl>()) {
    impl_->rawUrl = std::move(url);
    impl_->reconnect = reconnect;
}

SocketIoClient::~SocketIoClient() {
    Impl& im = *impl_;
    // Set before anything is woken, so that each coroutine that resumes sees it and gives up.
    im.closing = true;
    if (!im.started) return;
    // The timer and the socket are not thread-safe, so they are cancelled on the I/O thread.
    asio::post(im.io, [&im] {
        im.backoff.cancel();
        if (im.closeTransport) im.closeTransport();
        im.work.reset();
    });
    if (im.ioThread.load() == std::this_thread::get_id()) {
        // Called from one of our own handlers: the loop ends once that handler returns, and the thread
        // keeps the state alive until then.
        im.io.stop();
        im.thread.detach();
        return;
    }
    // A name lookup is not cut short by closeTransport, which is set only after it, so the wait is
    // bounded and the loop is then stopped.
    if (im.finished.wait_for(kShutdownGrace) != std::future_status::ready) im.io.stop();
    im.thread.join();
}

void SocketIoClient::On(const std::string& event, Handler handler) {
    std::lock_guard lock(impl_->handlersMutex);
    impl_->handlers[event].push_back(std::move(handler));
}

void SocketIoClient::Connect() {
    Impl& im = *impl_;
    // A second call does nothing. After a refused address started is still false, so a later call
    // checks the address again.
    if (im.started) return;
    std::string why;
    auto parsed = parseAllowedUrl(im.rawUrl, "ws", &why);
    if (!parsed) {
        Log::error("socket connection refused: " + why);
        return;
    }
    im.url = *parsed;
    im.work.emplace(im.io.get_executor());
    im.started = true;
    // Only queues the coroutine; it runs once the thread below enters io.run().
    asio::co_spawn(im.io, im.runLoop(), asio::detached);
    // The copied shared_ptr keeps Impl alive for a thread that was detached by the destructor.
    im.thread = std::thread([self = impl_] {
        self->ioThread = std::this_thread::get_id();
        try {
            self->io.run();
        } catch (const std::exception& e) {
            Log::error(std::string("socket I/O loop failed: ") + e.what());
        }
        self->finishedPromise.set_value();
    });
}

// Builds the packet on the caller's thread and hands it over: "chat" with [1] becomes
// 42["chat",1], where 4 is an Engine.IO message and 2 a Socket.IO event.
void SocketIoClient::Emit(const std::string& event, const std::string& argsJson) {
    auto args = parseJson(argsJson, nullptr);
    if (!args || !args->is_array()) {
        Log::error("socket emit \"" + event + "\" dropped: arguments are not a JSON array");
        return;
    }
    args->insert(args->begin(), event);
    std::string packet = "42" + args->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Impl* im = impl_.get();
    if (!im->started) {
        Log::warning("socket emit \"" + event + "\" dropped: not connecting");
        return;
    }
    // The raw pointer is enough: the posted work belongs to im's own io_context and cannot run
    // after it is gone.
    asio::post(im->io, [im, packet = std::move(packet)]() mutable {
        // When the buffer is full the oldest event gives way to the newest.
        if (im->emits.size() >= kMaxBufferedEmits) im->emits.pop_front();
        im->emits.push_back(std::move(packet));
        im->wakeWriter();
    });
}

bool SocketIoClient::connected() const {
    return impl_->nsConnected;
}
// Stays false when Connect was not called or refused the address, since the loop never ran.
bool SocketIoClient::stopped() const {
    return impl_->gaveUp;
}

int SocketIoClient::connectCount() const {
    return impl_->connects;
}

}  // namespace engine
