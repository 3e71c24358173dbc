#include "platform/net/SocketIoClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/DevServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for something the socket thread or the server does, in real time, bounded.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
    auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class SocketIoClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new testsupport::DevServer({.testFaults = true}); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { server_->resetFaults(); }
    static testsupport::DevServer* server_;
};
testsupport::DevServer* SocketIoClientTest::server_ = nullptr;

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
        return calls;
    }
};

TEST_F(SocketIoClientTest, ConnectsEmitsAndReceivesEventsInOrder) {
    int helloBefore = server_->stats().hello;
    Recorder rec;
    engine::SocketIoClient client(server_->socketUrl());
    client.On("connect", rec.on("connect"));
    client.On("gameEnd", rec.on("gameEnd"));
    client.On("connect", [&client](const std::string&) { client.Emit("hello"); });
    client.Connect();
    ASSERT_TRUE(eventually([&] { return client.connected(); })) << server_->log();
    ASSERT_TRUE(eventually([&] { return server_->stats().hello == helloBefore + 1; }));

    EXPECT_EQ(server_->emit("gameEnd", R"([{"rank":1},"second"])"), 1);
    EXPECT_EQ(server_->emit("gameEnd", R"([2])"), 1);
    EXPECT_EQ(server_->emit("other", R"([])"), 1);
    ASSERT_TRUE(eventually([&] { return rec.snapshot().size() == 3; }));
    auto calls = rec.snapshot();
    EXPECT_EQ(calls[0], "connect []");
    EXPECT_EQ(calls[1], R"(gameEnd [{"rank":1},"second"])");
    EXPECT_EQ(calls[2], "gameEnd [2]");
}

TEST_F(SocketIoClientTest, ReconnectsAfterALostConnectionButNotAfterAServerDisconnect) {
    engine::SocketIoClient client(server_->socketUrl());
    client.Connect();
    ASSERT_TRUE(eventually([&] { return client.connected(); }));
    EXPECT_EQ(server_->disconnectSockets(), 1);
    // The first retry comes after 0.5 to 1.5 s.
    ASSERT_TRUE(eventually([&] { return client.connectCount() == 2 && client.connected(); }));

    EXPECT_EQ(server_->disconnectSockets(true), 1);
    ASSERT_TRUE(eventually([&] { return !client.connected(); }));
    std::this_thread::sleep_for(2000ms);  // past the first retry delay: nothing comes back
    EXPECT_EQ(client.connectCount(), 2);
    EXPECT_FALSE(client.connected());
}

TEST_F(SocketIoClientTest, EmitsWaitForTheConnectionAndBadArgumentsAreDropped) {
    int helloBefore = server_->stats().hello;
    engine::SocketIoClient client(server_->socketUrl());
    client.Emit("hello");  // not connecting yet: dropped
    client.Connect();
    client.Emit("hello");  // buffered until the namespace is connected
    client.Emit("hello", "{\"not\":\"an array\"}");
    ASSERT_TRUE(eventually([&] { return server_->stats().hello == helloBefore + 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server_->stats().hello, helloBefore + 1);
}

TEST_F(SocketIoClientTest, SecureSocketToAPlainServerNeverConnects) {
    auto client = std::make_unique<engine::SocketIoClient>("wss://127.0.0.1:" + std::to_string(server_->port()));
    client->Connect();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(client->connectCount(), 0);
    auto started = Clock::now();
    client.reset();
    EXPECT_LT(Clock::now() - started, 3s);
}

TEST_F(SocketIoClientTest, RefusesPlainWebSocketsToOtherHosts) {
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
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 8);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd); }
};

TEST_F(SocketIoClientTest, ShutdownNeverHangs) {
    struct Case {
        const char* what;
        std::function<std::string()> url;
    };
    SilentListener silent;
    const Case cases[] = {
        {"connected", [] { return server_->socketUrl(); }},
        {"handshake without answer", [&] { return "ws://127.0.0.1:" + std::to_string(silent.port); }},
        {"retrying a closed port", [] {
             SilentListener gone;
             return "ws://127.0.0.1:" + std::to_string(gone.port);
         }},
    };
    for (const auto& c : cases) {
        auto client = std::make_unique<engine::SocketIoClient>(c.url());
        client->Connect();
        std::this_thread::sleep_for(300ms);
        auto started = Clock::now();
        client.reset();
        EXPECT_LT(Clock::now() - started, 3s) << c.what;
    }
}

TEST_F(SocketIoClientTest, ClientDestroyedFromItsOwnHandler) {
    std::atomic<bool> destroyed{false};
    auto* client = new engine::SocketIoClient(server_->socketUrl());
    client->On("connect", [&, client](const std::string&) {
        delete client;
        destroyed = true;
    });
    client->Connect();
    ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
    // The server sees the connection go.
    EXPECT_TRUE(eventually([&] { return server_->stats().sockets == 0; }));
}

}  // namespace
