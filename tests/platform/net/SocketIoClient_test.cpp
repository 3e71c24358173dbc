/*
 * Exercises the Socket.IO client over real loopback connections: events in both directions,
 * reconnecting, refusals, TLS checks and shutdown. Handlers run away from the test thread, so the
 * tests poll for results with a time limit and collect calls under a lock. Most tests share one
 * development server for the whole suite and compare its hello counter with a value read at the
 * start. Others use a listener that never answers or a scripted server that sends raw frames.
 * Locals used by handlers are declared before the client, so that they outlive it.
 */
#include "platform/net/SocketIoClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "support/DevServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for something the socket thread or the server does, in real time, bounded.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
    auto until = Clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once and once more after the
    // last sleep. It is called on the test thread while other threads work, so whatever it reads
    // must be safe to share.
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool logged(const std::string& text) {
    return engine::Log::captured().find(text) != std::string::npos;
}

// Short enough that a retry comes at once, long enough that a test sees the client waiting.
constexpr engine::SocketIoClient::Reconnect kQuickRetry{20ms, 100ms};

class SocketIoClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Started once for the suite, so counters carry over from test to test.
        server_ = std::make_unique<testsupport::DevServer>(testsupport::DevServerOptions{.testFaults = true});
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        // Clears faults that an earlier test may have left on the shared server.
        server_->resetFaults();
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
    }
    void TearDown() override { engine::Log::setCapture(false); }
    static std::unique_ptr<testsupport::DevServer> server_;
};
std::unique_ptr<testsupport::DevServer> SocketIoClientTest::server_;

// Collects handler calls as "name arguments" in order of arrival. The handlers it gives out hold a
// pointer to it, so it must outlive the client they are registered with.
struct Recorder {
    std::mutex m;
    std::vector<std::string> calls;
    engine::SocketIoClient::Handler on(const std::string& name) {
        return [this, name](const std::string& args) {
            std::lock_guard lock(m);
            calls.push_back(name + " " + args);
        };
    }
    std::vector<std::string> snapshot() {
        std::lock_guard lock(m);
        // Returns a copy made under the lock, so the caller can look at it while more calls
        // arrive.
        return calls;
    }
};

TEST_F(SocketIoClientTest, ConnectsEmitsAndReceivesEventsInOrder) {
    int helloBefore = server_->stats().hello;
    Recorder rec;
    engine::SocketIoClient client(server_->socketUrl());
    client.On("connect", rec.on("connect"));
    client.On("gameEnd", rec.on("gameEnd"));
    // A second handler for the same event; both must run, since the test expects the recorded
    // "connect" as well as the hello.
    client.On("connect", [&client](const std::string&) { client.Emit("hello"); });
    client.Connect();
    ASSERT_TRUE(eventually([&] { return client.connected(); })) << server_->log();
    ASSERT_TRUE(eventually([&] { return server_->stats().hello == helloBefore + 1; }));

    EXPECT_EQ(server_->emit("gameEnd", R"([{"rank":1},"second"])"), 1);
    EXPECT_EQ(server_->emit("gameEnd", R"([2])"), 1);
    // No handler is registered for this event, so it adds no call: the three recorded are connect
    // and the two gameEnd events.
    EXPECT_EQ(server_->emit("other", R"([])"), 1);
    ASSERT_TRUE(eventually([&] { return rec.snapshot().size() == 3; }));
    auto calls = rec.snapshot();
    EXPECT_EQ(calls[0], "connect []");
    EXPECT_EQ(calls[1], R"(gameEnd [{"rank":1},"second"])");
    EXPECT_EQ(calls[2], "gameEnd [2]");
}

TEST_F(SocketIoClientTest, ReconnectsAfterALostConnectionButNotAfterAServerDisconnect) {
    engine::SocketIoClient client(server_->socketUrl(), kQuickRetry);
    client.Connect();
    ASSERT_TRUE(eventually([&] { return client.connected(); }));
    EXPECT_EQ(server_->disconnectSockets(), 1);
    // The count is checked together with connected(), which alone could still be reporting the old
    // connection.
    ASSERT_TRUE(eventually([&] { return client.connectCount() == 2 && client.connected(); }));
    EXPECT_FALSE(client.stopped()) << "a lost connection is retried";

    // With true the server ends the session on purpose. The client must take that as final: it
    // stops, and the count stays at 2.
    EXPECT_EQ(server_->disconnectSockets(true), 1);
    ASSERT_TRUE(eventually([&] { return client.stopped(); }));
    EXPECT_TRUE(logged("socket " + server_->socketUrl() + ": disconnected by the server"));
    EXPECT_EQ(client.connectCount(), 2);
    EXPECT_FALSE(client.connected());
}

TEST_F(SocketIoClientTest, EmitsWaitForTheConnectionAndBadArgumentsAreDropped) {
    // Four emits follow and two arrive: the first comes before Connect and the third carries an
    // object instead of an array.
    int helloBefore = server_->stats().hello;
    engine::SocketIoClient client(server_->socketUrl());
    client.Emit("hello");  // not connecting yet: dropped
    client.Connect();
    client.Emit("hello");  // buffered until the namespace is connected
    client.Emit("hello", "{\"not\":\"an array\"}");
    client.Emit("hello");
    // Emits go out in order, so anything sent in between would have arrived before the last one.
    ASSERT_TRUE(eventually([&] { return server_->stats().hello >= helloBefore + 2; }));
    EXPECT_EQ(server_->stats().hello, helloBefore + 2);
    EXPECT_TRUE(logged("socket emit \"hello\" dropped: not connecting"));
    EXPECT_TRUE(logged("socket emit \"hello\" dropped: arguments are not a JSON array"));
}

TEST_F(SocketIoClientTest, SecureSocketToAPlainServerNeverConnects) {
    std::string url = "wss://127.0.0.1:" + std::to_string(server_->port());
    auto client = std::make_unique<engine::SocketIoClient>(url);
    client->Connect();
    // The second text shows that the client has given up this attempt and is waiting to retry,
    // which is the state in which it is destroyed below.
    ASSERT_TRUE(eventually([&] { return logged("socket " + url + ": ") && logged("; reconnecting in "); }));
    EXPECT_EQ(client->connectCount(), 0);
    auto started = Clock::now();
    client.reset();
    // Destruction must cut the retry wait short.
    EXPECT_LT(Clock::now() - started, 3s);
}

TEST_F(SocketIoClientTest, RefusesPlainWebSocketsToOtherHosts) {
    // Plain ws is accepted for loopback, as the other tests show; for any other host Connect must
    // not lead to a connection.
    engine::SocketIoClient client("ws://example.org:3000");
    client.Connect();
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.connectCount(), 0);
}

// A loopback socket that accepts into its backlog and never answers.
struct SilentListener {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    SilentListener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose, and getsockname reads the choice back.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 8);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd); }
    // True once a client's connection is waiting in the backlog.
    bool pending() {
        pollfd p{fd, POLLIN, 0};
        // The kernel completes TCP connections into the backlog without accept, and the listening
        // socket then becomes readable. After 8 s without a client poll returns 0, and the result
        // is false.
        return poll(&p, 1, 8000) == 1;
    }
};

TEST_F(SocketIoClientTest, ShutdownNeverHangs) {
    struct Case {
        const char* what;
        // A function, so that each address is made when its case runs; the closed port is then
        // picked just before it is used.
        std::function<std::string()> url;
        // Waits until the client is in the state the case is about.
        std::function<bool(engine::SocketIoClient&)> reached;
    };
    SilentListener silent;
    const Case cases[] = {
        {"connected", [] { return server_->socketUrl(); },
         [](engine::SocketIoClient& client) { return eventually([&] { return client.connected(); }); }},
        {"handshake without answer", [&] { return "ws://127.0.0.1:" + std::to_string(silent.port); },
         [&](engine::SocketIoClient&) { return silent.pending(); }},
        {"retrying a closed port",
         [] {
             // Destroyed as the lambda returns, after the address is built, which leaves the port
             // with no listener.
             SilentListener gone;
             return "ws://127.0.0.1:" + std::to_string(gone.port);
         },
         [](engine::SocketIoClient&) { return eventually([] { return logged("; reconnecting in "); }); }},
    };
    for (const auto& c : cases) {
        // The retry case waits for a log line, which must come from its own client and not from an
        // earlier case.
        engine::Log::clearCaptured();
        auto client = std::make_unique<engine::SocketIoClient>(c.url());
        client->Connect();
        ASSERT_TRUE(c.reached(*client)) << c.what;
        auto started = Clock::now();
        // Destruction is timed in three different states: idle on an open connection, waiting for
        // a handshake answer, and between retries.
        client.reset();
        EXPECT_LT(Clock::now() - started, 3s) << c.what;
    }
}

TEST_F(SocketIoClientTest, ClientDestroyedFromItsOwnHandler) {
    std::atomic<bool> destroyed{false};
    auto client = std::make_unique<engine::SocketIoClient>(server_->socketUrl());
    client->On("connect", [&](const std::string&) {
        // This runs inside one of the client's own callbacks, so a destructor that simply waited
        // for the callback's thread would wait for itself. The handler still uses its captures
        // afterwards, so the client has to keep a running handler alive until it returns.
        client.reset();
        destroyed = true;
    });
    client->Connect();
    // The flag is set after the reset, so it also proves that the destructor returned.
    ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
    // The server sees the connection go.
    EXPECT_TRUE(eventually([&] { return server_->stats().sockets == 0; }));
}

// Over WSS with the test authority trusted, the socket works as over WS; a certificate for another host,
// an expired one or one from an unknown authority is refused, with the reason in the log, and retried.
TEST(SecureSocketIoClient, NeedsACertificateForTheHostFromATrustedAuthority) {
    testsupport::TestCertificates certs;
    struct Case {
        const char* cert;
        const char* refused;  // nullptr: the socket connects
    };
    const Case cases[] = {
        {"good", nullptr},
        {"otherhost", "TLS certificate refused: it is not for 127.0.0.1"},
        {"expired", "TLS certificate refused: certificate has expired"},
        {"untrusted", "TLS certificate refused: unable to get local issuer certificate"},
    };
    // No fixture is used here, so the test turns on the capture and the setting itself and undoes
    // both at the end.
    engine::Log::setCapture(true);
    engine::Config::set("tlsCaFile", certs.ca());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cert);
        engine::Log::clearCaptured();
        // A new server for each case, because the certificate is fixed when the server is created.
        testsupport::DevServer server(
            {.testFaults = true, .tlsCert = certs.cert(c.cert), .tlsKey = certs.key(c.cert)});
        ASSERT_EQ(server.socketUrl().rfind("wss://", 0), 0u);
        Recorder rec;
        engine::SocketIoClient client(server.socketUrl(), kQuickRetry);
        client.On("gameEnd", rec.on("gameEnd"));
        client.On("connect", [&client](const std::string&) { client.Emit("hello"); });
        client.Connect();
        if (!c.refused) {
            ASSERT_TRUE(eventually([&] { return client.connected(); })) << server.log();
            ASSERT_TRUE(eventually([&] { return server.stats().hello == 1; }));
            EXPECT_EQ(server.emit("gameEnd", "[7]"), 1);
            ASSERT_TRUE(eventually([&] { return rec.snapshot().size() == 1; }));
            EXPECT_EQ(rec.snapshot()[0], "gameEnd [7]");
        } else {
            ASSERT_TRUE(eventually([&] { return logged("socket " + server.socketUrl() + ": " + c.refused); }))
                << engine::Log::captured();
            // Retried, each time with a TLS handshake that the client breaks off, and never connected.
            ASSERT_TRUE(eventually([&] { return server.stats().tlsFailures >= 2; })) << server.log();
            EXPECT_FALSE(client.stopped());
            EXPECT_FALSE(client.connected());
            EXPECT_EQ(client.connectCount(), 0);
            EXPECT_EQ(server.stats().sockets, 0);
        }
        // This marker would mean that plain HTTP had arrived on the TLS port, that is, that the
        // client had fallen back.
        EXPECT_EQ(server.log().find("ERR_SSL_HTTP_REQUEST"), std::string::npos) << server.log();
    }
    engine::Config::reset();
    engine::Log::setCapture(false);
}

}  // namespace

namespace {
// One scripted Socket.IO session on loopback: the open and connect packets, then the given frames as
// they stand (the development server cannot send what no JSON encoder makes).
struct ScriptedSocketServer {
    boost::asio::io_context io;
    // The acceptor listens on a port chosen by the kernel before the thread starts, so url() is
    // valid at once and an early client waits in the backlog. Its calls are blocking, so io is
    // never run.
    boost::asio::ip::tcp::acceptor acceptor{io, {boost::asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;
    explicit ScriptedSocketServer(std::vector<std::string> frames) {
        thread = std::thread([this, frames = std::move(frames)] {
            namespace websocket = boost::beast::websocket;
            try {
                websocket::stream<boost::asio::ip::tcp::socket> ws(acceptor.accept());
                ws.accept();
                ws.text(true);
                // The leading 0 is the Engine.IO open packet. The script sends no pings, but the
                // announced times give a client 25000 + 20000 ms before it should miss one, well
                // beyond the 8 s the test waits.
                ws.write(boost::asio::buffer(std::string(
                    R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})")));
                boost::beast::flat_buffer in;
                ws.read(in);  // the client's namespace connect
                // 40 is a message carrying the namespace connect; events sent after it start with
                // 42.
                ws.write(boost::asio::buffer(std::string(R"(40{"sid":"n1"})")));
                for (auto& f : frames) ws.write(boost::asio::buffer(f));
                // Reading on keeps the session open until the client closes it. The read then
                // throws, which ends the loop and the thread; left uncaught, the exception would
                // end the program.
                for (;;) {
                    in.clear();
                    ws.read(in);
                }
            } catch (const std::exception&) {
                // the client went away
            }
        });
    }
    // Returns only after a client has connected and gone, so a client must be declared after the
    // server and thereby destroyed first.
    ~ScriptedSocketServer() { thread.join(); }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()); }
};
}  // namespace

TEST_F(SocketIoClientTest, EventsNestedTooDeepAreDroppedOnTheSocketThread) {
    // deep(2) gives [[]]. At 200000 levels a frame is a little over 400,000 characters, still
    // below the announced maxPayload of 1000000.
    auto deep = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    std::vector<std::string> frames;
    // Two depths in two shapes, inside an object and directly as an argument, make four frames to
    // drop. Code that recursed once per level could run out of stack on them.
    for (int depth : {100000, 200000}) {
        frames.push_back(R"(42["gameEnd",{"rank":)" + deep(depth) + "}]");
        frames.push_back(R"(42["gameEnd",)" + deep(depth) + "]");
    }
    // Sent last: its arrival shows that the connection survived and that the frames before it have
    // been dealt with.
    frames.push_back(R"(42["gameEnd",{"rank":1}])");
    Recorder rec;
    {
        // The server gets its own copy, since the size of frames is needed for the count below.
        ScriptedSocketServer server(frames);
        engine::SocketIoClient client(server.url());
        client.On("gameEnd", rec.on("gameEnd"));
        client.Connect();
        ASSERT_TRUE(eventually([&] { return rec.snapshot().size() == 1; }))
            << engine::Log::captured().substr(0, 2000);
    }
    // Client and server are gone by now, so neither the calls nor the log can still grow.
    EXPECT_EQ(rec.snapshot()[0], R"(gameEnd [{"rank":1}])");
    size_t dropped = 0;
    // Each search starts one character past the last hit, so no log line is counted twice.
    for (size_t at = 0;
         (at = engine::Log::captured().find("nested deeper than 256 levels", at)) != std::string::npos; ++at)
        ++dropped;
    // Five frames were sent and one was good, so four drops must be logged.
    EXPECT_EQ(dropped, frames.size() - 1);
    std::printf("socket: %zu events nested 100,000 deep or more dropped, the good one after them delivered\n",
                dropped);
}
