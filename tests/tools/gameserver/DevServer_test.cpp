/*
 * Exercises the DevServer fixture against the node server it launches: start and stop, remote
 * settings, heartbeat, restart, injected faults and game set-up. Each test that needs a server
 * builds its own, so players, faults and settings do not carry over to the next test. Requests
 * mostly go through get, where status 0 stands for no reply, and bodies are then parsed by a
 * helper that does not throw on bad text. Fault and socket controls work only on servers built
 * with testFaults.
 */
#include "support/DevServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

using testsupport::DevServer;
using testsupport::DevServerOptions;

namespace {

// Tries a plain TCP connect to the loopback port and closes it at once; a port nobody listens on
// refuses, which gives false.
bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Parses with exceptions off, so a body that is not JSON gives a discarded value, which the
// notJsonNext check looks for.
nlohmann::json json(const DevServer::Reply& r) {
    return nlohmann::json::parse(r.body, nullptr, false);
}

}  // namespace

TEST(DevServer, StartsOnItsOwnFreePortAndStopsWithTheFixture) {
    // Declared outside the block so the port can still be probed after both servers are destroyed.
    int port = 0;
    {
        DevServer a;
        DevServer b;
        port = a.port();
        EXPECT_GT(a.port(), 0);
        EXPECT_NE(a.port(), b.port());
        EXPECT_EQ(a.baseUrl(), "http://127.0.0.1:" + std::to_string(a.port()));
        EXPECT_EQ(a.socketUrl(), "ws://127.0.0.1:" + std::to_string(a.port()));
        auto r = a.get("/remote-config");
        EXPECT_EQ(r.status, 200);
        // These are the values of the committed remote-config.json, served because no options are
        // given; changing that file means changing this line.
        EXPECT_EQ(json(r), nlohmann::json::parse(R"({"adsMultiplier": 2.4, "crushBranchMultiplier": 1.3})"));
        EXPECT_TRUE(accepts(port));
    }
    EXPECT_FALSE(accepts(port));
}

TEST(DevServer, ServesTheRemoteSettingsItIsGiven) {
    DevServer server({.remoteConfigJson = R"({"adsMultiplier": 9.5, "crushBranchMultiplier": 0})"});
    auto j = json(server.get("/remote-config"));
    EXPECT_EQ(j["adsMultiplier"], 9.5);
    EXPECT_EQ(j["crushBranchMultiplier"], 0);

    server.setRemoteConfig(R"({"adsMultiplier": 1})");
    EXPECT_EQ(json(server.get("/remote-config")), nlohmann::json::parse(R"({"adsMultiplier": 1})"));
}

TEST(DevServer, AServerThatCannotStartThrowsWithItsLog) {
    try {
        // An array is valid JSON but not an object, so the server refuses it at start, and its
        // message reaches the test through the exception's log text.
        DevServer server({.remoteConfigJson = "[1, 2]"});
        FAIL() << "started with remote settings that are no object";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("must hold a JSON object"), std::string::npos) << e.what();
    }
}

TEST(DevServer, PassesTheHeartbeatSettings) {
    DevServer server({.pingIntervalMs = 150, .pingTimeoutMs = 250});
    // The Engine.IO handshake of a polling request carries the heartbeat the server uses.
    auto r = server.get("/socket.io/?EIO=4&transport=polling");
    ASSERT_EQ(r.status, 200);
    // An Engine.IO packet starts with a type digit, as in 0{"sid":...}, so parsing begins at the
    // first brace.
    auto open = nlohmann::json::parse(r.body.substr(r.body.find('{')), nullptr, false);
    EXPECT_EQ(open["pingInterval"], 150);
    EXPECT_EQ(open["pingTimeout"], 250);
}

TEST(DevServer, RestartKeepsPortAndData) {
    DevServer server;
    int port = server.port();
    std::string id = server.registerPlayer("Survivor");
    server.stop();
    EXPECT_FALSE(server.running());
    EXPECT_EQ(server.get("/remote-config").status, 0);

    server.restart();
    EXPECT_TRUE(server.running());
    EXPECT_EQ(server.port(), port);
    auto taken = server.get("/users/register?username=Survivor");
    // The name is still taken after the restart, so the player was read back from the kept data
    // directory.
    EXPECT_EQ(taken.body, R"({"message":"usernameExists"})");
    auto board = json(server.get("/users/getRankedList?userID=" + id));
    EXPECT_EQ(board["userData"]["username"], "Survivor");
}

TEST(DevServer, FaultsTakeTheNextReplies) {
    DevServer server({.testFaults = true});
    const std::string feed = "/users/getGlobalLastThreeGames";

    server.failNext(2);
    EXPECT_EQ(server.get(feed).status, 500);
    EXPECT_EQ(server.get(feed).status, 500);
    EXPECT_EQ(server.get(feed).status, 200);

    server.replyNext(201, "[]", 1, feed);
    // The prepared reply is tied to the feed path, so this request to another path neither
    // receives it nor uses it up.
    EXPECT_EQ(server.get("/remote-config").status, 200);
    auto r = server.get(feed);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "[]");

    server.notJsonNext();
    EXPECT_TRUE(json(server.get(feed)).is_discarded());

    server.dropNext();
    EXPECT_EQ(server.get(feed).status, 0);

    // A reply slower than the caller's patience is no reply.
    server.slowNext(3000);
    // The reply is held for 3000 ms but the caller waits only 200 ms, so get gives up with status
    // 0.
    EXPECT_EQ(server.get(feed, 200).status, 0);
    server.resetFaults();
    EXPECT_EQ(server.get(feed).status, 200);

    EXPECT_THROW(server.failNext(0), std::runtime_error);
}

TEST(DevServer, ControlsNeedTheTestFlag) {
    DevServer server;
    // Without the flag the helper throws logic_error, unlike the runtime_error that a count of
    // zero gives when the flag is set.
    EXPECT_THROW(server.failNext(), std::logic_error);
    EXPECT_EQ(server.get("/__test/stats").status, 404);
}

TEST(DevServer, GamesSetUpThroughTheRealRequests) {
    DevServer server({.testFaults = true});
    // The & and = in these names would split the query if sent unencoded; the ranking below must
    // return them intact.
    std::string fast = server.registerPlayer("Fast & Furious");
    std::string slow = server.registerPlayer("Slow = Steady");
    server.finishGame(fast, 5, 10000);
    std::string game = server.finishGame(slow, 5, 20000);

    auto ranking = json(server.get("/users/getGameRankUsers?gameID=" + game));
    ASSERT_EQ(ranking.size(), 2u);
    EXPECT_EQ(ranking[0]["userID"]["username"], "Fast & Furious");
    EXPECT_EQ(ranking[1]["userID"]["username"], "Slow = Steady");
    EXPECT_EQ(ranking[1]["rank"], 2);
    // Only a lower bound, since the game lasts about the requested time and may run slightly over.
    EXPECT_GE(ranking[1]["totalTime"].get<double>(), 20000);

    auto stats = server.stats();
    EXPECT_EQ(stats.requests["/users/register"], 2);
    EXPECT_EQ(stats.requests["/users/endGame"], 2);
    EXPECT_EQ(stats.sockets, 0);
    EXPECT_EQ(server.emit("gameEnd", R"([{"rank": 1}])"), 0);
    EXPECT_EQ(server.disconnectSockets(), 0);
}

TEST(DevServer, EncodesQueryValues) {
    // A space becomes %20 rather than +, and é becomes its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(DevServer::encode("a&b=c #d+e/é~_.-"), "a%26b%3Dc%20%23d%2Be%2F%C3%A9~_.-");
}
