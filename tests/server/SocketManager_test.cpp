/*
 * Checks how finished games pushed by the server reach the live feed, and how the socket address
 * is chosen. A gameEnd event is read on the socket thread, which queues an action on
 * main_manager::RunOnMainThread; the next scene tick runs it, updating RankManager's
 * GlobalThreeItems and raising OnSocketGameEnd. The feed tests therefore wait for the queue
 * without ticking and then tick once to see the effect. The connection itself is made in the first
 * frame, so settings have to be in place before that.
 */
#include "server/SocketManager.h"

#include <nlohmann/json.hpp>
#include <thread>

#include "ServerTest.h"
#include "platform/net/SocketIoClient.h"
#include "ranked/RankManager.h"
#include "shell/main_manager.h"

namespace {

using engine::Json;
using namespace std::chrono_literals;

// Real-time wait for the socket thread or the server, bounded.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
    // Only sleeps and never ticks the scene, unlike pumpUntil, so actions queued meanwhile stay in
    // the queue for the test to count.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

Json entry(const std::string& id, int level, const std::string& date = "2026-12-27T10:00:00.000Z") {
    return Json{{"userID", {{"_id", id}, {"username", id}}},
                {"rank", 2},
                {"totalPlayers", 6},
                {"level", level},
                {"end_date", date}};
}

GlobalThreeItem item(const std::string& id) {
    User u;
    u.Id = id;
    return GlobalThreeItem(u, 1, 1, 1, engine::DateTime::UtcNow());
}

class SocketManagerTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The queue is static, so actions left by an earlier test would be counted by queued.
        while (main_manager::RunOnMainThread.tryPop()) {
        }
        auto* root = scene_.createObject("Managers");
        root->AddComponent<main_manager>();
        ranks_ = root->AddComponent<RankManager>();
        sockets_ = root->AddComponent<SocketManager>();
        raised_ = engine::Subscription(SocketManager::OnSocketGameEnd, [this] { ++raisedCount_; });
        // The server's hello count runs on across tests, so it is read before connecting and later
        // checks add to it.
        helloBefore_ = server().stats().hello;
        scene_.tick(1.0f / 30);  // first-frame step: connect
        ASSERT_TRUE(sockets_->socket());
        // Waiting for the hello makes sure the socket is connected before a test emits anything;
        // an event sent earlier could be missed.
        ASSERT_TRUE(eventually([&] { return server().stats().hello == helloBefore_ + 1; })) << server().log();
    }
    void TearDown() override {
        raised_.reset();
        ServerTest::TearDown();
    }
    std::vector<std::string> feedIds() const {
        std::vector<std::string> ids;
        for (auto& i : *ranks_->GlobalThreeItems) ids.push_back(i.User.Id);
        return ids;
    }
    // Waits until the socket thread has queued `n` actions.
    bool queued(size_t n) {
        return eventually([&] { return main_manager::RunOnMainThread.size() >= n; });
    }

    RankManager* ranks_ = nullptr;
    SocketManager* sockets_ = nullptr;
    engine::Subscription raised_;
    int raisedCount_ = 0;
    int helloBefore_ = 0;
};

TEST_F(SocketManagerTest, ConnectLogsAndSaysHello) {
    EXPECT_TRUE(logged("Socket Connected"));
    EXPECT_EQ(SocketManager::SERVER_URL, server().socketUrl());
    // The same handler answers a "connection" event.
    server().emit("connection");
    EXPECT_TRUE(eventually([&] { return server().stats().hello == helloBefore_ + 2; }));
}

TEST_F(SocketManagerTest, GameEndsAreAppliedInArrivalOrderKeepingTheLength) {
    // The feed keeps its length of three: new1 goes in front and old3 drops out, then new2 goes in
    // front and old2 drops out, leaving new2, new1, old1.
    ranks_->GlobalThreeItems = std::make_shared<std::vector<GlobalThreeItem>>(
        std::vector<GlobalThreeItem>{item("old1"), item("old2"), item("old3")});
    server().emit("gameEnd", Json::array({entry("new1", 5)}).dump());
    server().emit("gameEnd", Json::array({entry("new2", 6)}).dump());
    ASSERT_TRUE(queued(2));
    EXPECT_EQ(feedIds(), (std::vector<std::string>{"old1", "old2", "old3"}));  // nothing before the frame
    scene_.tick(1.0f / 30);
    EXPECT_EQ(feedIds(), (std::vector<std::string>{"new2", "new1", "old1"}));
    EXPECT_EQ(raisedCount_, 2);
    const GlobalThreeItem& first = (*ranks_->GlobalThreeItems)[0];
    EXPECT_EQ(first.Level, 6);
    EXPECT_EQ(first.Rank, 2);
    EXPECT_EQ(first.TotalUsers, 6);
    EXPECT_TRUE(logContains("Socket Connected [{"));
}

TEST_F(SocketManagerTest, AnEmptyFeedStaysEmptyAndStillAnnounces) {
    // An empty list is a loaded feed of length zero, so the new entry is dropped but listeners are
    // still told. A null list, as in the next test, raises nothing.
    ranks_->GlobalThreeItems = std::make_shared<std::vector<GlobalThreeItem>>();
    server().emit("gameEnd", Json::array({entry("new", 5)}).dump());
    ASSERT_TRUE(queued(1));
    scene_.tick(1.0f / 30);
    EXPECT_TRUE(ranks_->GlobalThreeItems->empty());
    EXPECT_EQ(raisedCount_, 1);
}

TEST_F(SocketManagerTest, NoFeedLoadedDropsTheEvent) {
    // The action is queued even with no feed; whether it can be applied is decided in the frame
    // that runs it.
    server().emit("gameEnd", Json::array({entry("new", 5)}).dump());
    ASSERT_TRUE(queued(1));
    scene_.tick(1.0f / 30);
    EXPECT_FALSE(ranks_->GlobalThreeItems);
    EXPECT_EQ(raisedCount_, 0);
    EXPECT_TRUE(logged("gameEnd event dropped: the live feed is not loaded"));
}

TEST_F(SocketManagerTest, UnreadableEventsChangeNothing) {
    ranks_->GlobalThreeItems =
        std::make_shared<std::vector<GlobalThreeItem>>(std::vector<GlobalThreeItem>{item("old")});
    Json noDate = entry("x", 1);
    noDate.erase("end_date");
    // The four payloads lack a date, have one in the wrong form, hold no entry, and hold a number
    // in place of an object.
    for (const std::string& args :
         {Json::array({noDate}).dump(), Json::array({entry("x", 1, "31.12.2026")}).dump(), std::string("[]"),
          std::string("[5]")})
        server().emit("gameEnd", args);
    // A good event after them shows they have all been handled.
    server().emit("gameEnd", Json::array({entry("good", 2)}).dump());
    ASSERT_TRUE(queued(1));
    // A wrongly queued bad event would also satisfy queued(1), so the good event's log text is
    // awaited before the size is required to be exactly 1.
    ASSERT_TRUE(eventually([&] { return logContains(entry("good", 2).dump()); }));
    EXPECT_EQ(main_manager::RunOnMainThread.size(), 1u);
    scene_.tick(1.0f / 30);
    EXPECT_EQ(feedIds(), std::vector<std::string>{"good"});
    EXPECT_EQ(raisedCount_, 1);
}

TEST_F(SocketManagerTest, AGameFinishedOnTheServerReachesTheFeed) {
    ranks_->GlobalThreeItems =
        std::make_shared<std::vector<GlobalThreeItem>>(std::vector<GlobalThreeItem>{item("old")});
    std::string id = server().registerPlayer("socket-finisher-" + std::to_string(::getpid()));
    server().finishGame(id, 8, 4000);
    ASSERT_TRUE(queued(1));
    scene_.tick(1.0f / 30);
    ASSERT_EQ(ranks_->GlobalThreeItems->size(), 1u);
    EXPECT_EQ((*ranks_->GlobalThreeItems)[0].User.Id, id);
    EXPECT_EQ((*ranks_->GlobalThreeItems)[0].Level, 8);
    EXPECT_EQ((*ranks_->GlobalThreeItems)[0].Date, "just now");
}

TEST_F(SocketManagerTest, ReconnectsAfterALostConnectionAndSaysHelloAgain) {
    // Exactly one connection is closed, so no socket of an earlier test is still open.
    EXPECT_EQ(server().disconnectSockets(), 1);
    EXPECT_TRUE(eventually([&] { return server().stats().hello == helloBefore_ + 2; }));
    EXPECT_EQ(sockets_->socket()->connectCount(), 2);
}

TEST(SocketAddress, TheGameServersHostUnderTheSocketScheme) {
    struct Case {
        const char *server, *socket;
    };
    // The path is dropped, a port is kept unless it is the default 443 of https, and the scheme is
    // matched without regard to case: HTTPS with port 443 becomes wss with no port.
    const Case cases[] = {
        {"http://127.0.0.1:3000", "ws://127.0.0.1:3000"},
        {"http://localhost:8080/", "ws://localhost:8080"},
        {"https://games.example.org", "wss://games.example.org"},
        {"https://games.example.org:8443/api/", "wss://games.example.org:8443"},
        {"HTTPS://games.example.org:443", "wss://games.example.org"},
        {"http://127.0.0.1", "ws://127.0.0.1"},
        {"http://[::1]:3000", "ws://[::1]:3000"},
        {"http://games.example.org", ""},  // plain only for loopback
        {"ftp://127.0.0.1", ""},
        {"not an address", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(SocketManager::AddressFor(c.server, &why), c.socket) << c.server;
        EXPECT_EQ(why.empty(), *c.socket != '\0') << c.server << ": " << why;
    }
}

class SocketSettings : public ServerTest {
  protected:
    // Called by each test after its settings and not from SetUp, because the address is chosen in
    // the first frame, which runs here.
    SocketManager* startSockets() {
        auto* root = scene_.createObject("Managers");
        root->AddComponent<main_manager>();
        root->AddComponent<RankManager>();
        auto* sockets = root->AddComponent<SocketManager>();
        scene_.tick(1.0f / 30);
        return sockets;
    }
};

TEST_F(SocketSettings, OnlyTheGameServerSetReachesItsSocket) {
    int hello = server().stats().hello;
    SocketManager* sockets = startSockets();
    EXPECT_EQ(SocketManager::SERVER_URL, server().socketUrl());
    ASSERT_TRUE(sockets->socket());
    EXPECT_TRUE(eventually([&] { return server().stats().hello == hello + 1; }));
}

TEST_F(SocketSettings, SocketUrlOverridesTheDerivedAddress) {
    // The game server set here would give another address; the hello counted at the test server
    // shows that socketUrl won.
    engine::Config::set("gameServerUrl", "https://games.example.org");
    engine::Config::set("socketUrl", server().socketUrl());
    int hello = server().stats().hello;
    startSockets();
    EXPECT_EQ(SocketManager::SERVER_URL, server().socketUrl());
    EXPECT_TRUE(eventually([&] { return server().stats().hello == hello + 1; }));
}

TEST_F(SocketSettings, AGameServerAddressThatCannotBeUsedOpensNoSocket) {
    // Plain http is accepted only for loopback hosts, so no address comes out and the socket stays
    // null.
    engine::Config::set("gameServerUrl", "http://games.example.org");
    SocketManager* sockets = startSockets();
    EXPECT_FALSE(sockets->socket());
    EXPECT_TRUE(logContains("warning: socket: no address from gameServerUrl \"http://games.example.org\""));
}

}  // namespace
