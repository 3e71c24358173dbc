#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "support/DevServer.h"

namespace {

// A loopback socket that accepts connections into its backlog and never answers: a dead server.
class SilentListener {
  public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { close(fd_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening on it.
int closedPort() {
    SilentListener l;
    return l.port();
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setCapture(true);
        engine::Log::clearCaptured();
    }
    void TearDown() override {
        engine::Config::reset();
        engine::Log::setCapture(false);
    }
    // Runs frames until the completion is ready or `seconds` of real time have passed.
    engine::HttpResponse await(const engine::Completion<engine::HttpResponse>& c, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!c.ready() && std::chrono::steady_clock::now() < until) {
            engine::HttpClient::instance().waitForActivity(20);
            scene_.tick(1.0f / 30);
        }
        EXPECT_TRUE(c.ready());
        return c.ready() ? c.get() : engine::HttpResponse{};
    }
    engine::Scene scene_;
};

TEST_F(HttpClientTest, RefusesAddressesOutsideThePolicyAtOnce) {
    for (const char* url : {"http://example.org/users", "ftp://127.0.0.1/", "garbage"}) {
        auto c = engine::HttpClient::instance().get(url);
        ASSERT_TRUE(c.ready()) << url;
        EXPECT_FALSE(c.get().ok());
        EXPECT_EQ(c.get().status, 0);
    }
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 0);
    EXPECT_NE(engine::Log::captured().find("error: HTTP request refused"), std::string::npos);
}

TEST_F(HttpClientTest, NoServerIsAFailure) {
    auto c = engine::HttpClient::instance().get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x");
    auto r = await(c);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
}

TEST_F(HttpClientTest, StatusAndBodyFromARealServerAndTlsIsNotSkipped) {
    testsupport::DevServer server;
    auto plain = engine::HttpClient::instance().get(server.baseUrl() + "/users/getGlobalLastThreeGames");
    auto missing = engine::HttpClient::instance().get(server.baseUrl() + "/nothing/here");
    // The development server speaks plain HTTP: a TLS client must fail the handshake, not fall back.
    auto secure = engine::HttpClient::instance().get("https://127.0.0.1:" + std::to_string(server.port()) +
                                                     "/users/getGlobalLastThreeGames");
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 3);
    auto p = await(plain), m = await(missing), s = await(secure);
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.body, "[]");
    EXPECT_TRUE(m.ok());
    EXPECT_EQ(m.status, 404);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.status, 0);
}

TEST_F(HttpClientTest, TheFrameLoopDeliversCompletions) {
    // Only frames here: the scene's system polls the transfers before the per-frame steps.
    auto c = engine::HttpClient::instance().get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!c.ready() && std::chrono::steady_clock::now() < until) {
        scene_.tick(1.0f / 30);
        std::this_thread::yield();
    }
    EXPECT_TRUE(c.ready());
}

TEST_F(HttpClientTest, ADeadServerEndsAsAFailureAfterTheTimeout) {
    engine::Config::set("httpTimeoutSeconds", 0.5);
    SilentListener dead;
    auto started = std::chrono::steady_clock::now();
    auto a = engine::HttpClient::instance().get("http://127.0.0.1:" + std::to_string(dead.port()) + "/a");
    auto b = engine::HttpClient::instance().get("http://localhost:" + std::to_string(dead.port()) + "/b");
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 2);
    auto ra = await(a, 5), rb = await(b, 5);
    EXPECT_FALSE(ra.ok());
    EXPECT_FALSE(rb.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 0);
}

}  // namespace
