/*
 * Drives the shared HTTP client against real loopback sockets: closed ports, a listener that never
 * answers, and a development server with or without TLS. A request returns a completion at once,
 * and the tests then run scene frames until it is ready, because the frames are what deliver
 * results. A response with status 0 and ok() false stands for a request that got no HTTP answer.
 * Log capture and settings are global to the process, so the fixture sets them up and clears them
 * around each test.
 */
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
        // The zeroed address asks for port 0, so the kernel picks a free one; getsockname has to
        // come after bind to read it back.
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
    // The port is read before l is destroyed, and its destructor closes the socket, so nothing
    // listens there once the caller has the number.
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
        // Settings outlive a test, so a short timeout or an authority file set here would
        // otherwise affect the next one.
        engine::Config::reset();
        engine::Log::setCapture(false);
    }
    // Runs frames until the completion is ready or `seconds` of real time have passed.
    engine::HttpResponse await(const engine::Completion<engine::HttpResponse>& c, double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!c.ready() && std::chrono::steady_clock::now() < until) {
            // Waiting for transfer activity keeps the loop from spinning, and the tick then runs
            // the frame that can complete the request. The limit is in real time, while each frame
            // advances the scene by 1/30 s however long the wait took.
            engine::HttpClient::instance().waitForActivity(20);
            scene_.tick(1.0f / 30);
        }
        EXPECT_TRUE(c.ready());
        // On a timeout the failed expectation is recorded and an empty response returned, so the
        // test goes on without reading an unfinished completion.
        return c.ready() ? c.get() : engine::HttpResponse{};
    }
    engine::Scene scene_;
};

TEST_F(HttpClientTest, RefusesAddressesOutsideThePolicyAtOnce) {
    // One URL for each reason: plain HTTP to a host that is not loopback, a scheme other than HTTP
    // even on loopback, and text that is no URL.
    for (const char* url : {"http://example.org/users", "ftp://127.0.0.1/", "garbage"}) {
        auto c = engine::HttpClient::instance().get(url);
        // No frame has run yet, so a refusal must complete inside get() itself.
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
    // All three requests start before the first await, which is why three are in flight below.
    // Frames run for one also advance the others.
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
    // ok() means that an HTTP answer arrived, not that its status was a success: a 404 is ok,
    // while a failed handshake is not.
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
        // Unlike await, this loop never calls waitForActivity, so the completion can only come
        // from the tick.
        scene_.tick(1.0f / 30);
        std::this_thread::yield();
    }
    EXPECT_TRUE(c.ready());
}

TEST_F(HttpClientTest, ADeadServerEndsAsAFailureAfterTheTimeout) {
    // Set before the requests are made, so that both run under the half-second limit.
    engine::Config::set("httpTimeoutSeconds", 0.5);
    SilentListener dead;
    auto started = std::chrono::steady_clock::now();
    auto a = engine::HttpClient::instance().get("http://127.0.0.1:" + std::to_string(dead.port()) + "/a");
    auto b = engine::HttpClient::instance().get("http://localhost:" + std::to_string(dead.port()) + "/b");
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 2);
    // The 5 s given to await exceed the 4 s checked below, so a client that ignored its timeout
    // would fail here instead of hanging the test.
    auto ra = await(a, 5), rb = await(b, 5);
    EXPECT_FALSE(ra.ok());
    EXPECT_FALSE(rb.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    // Requests that time out must also leave the in-flight count, not just complete.
    EXPECT_EQ(engine::HttpClient::instance().inFlight(), 0);
}

}  // namespace

namespace {
// One set of certificates for all TLS tests of this program: openssl takes a second or two.
const testsupport::TestCertificates& certificates() {
    // Built on the first call and kept until the program exits, so the certificate and key paths
    // taken from it stay usable in each test.
    static testsupport::TestCertificates certs;
    return certs;
}
}  // namespace

TEST_F(HttpClientTest, HttpsNeedsACertificateForTheHostFromATrustedAuthorityAndNeverFallsBack) {
    const auto& certs = certificates();
    struct Case {
        const char* cert;
        bool trustTestAuthority;
        const char* error;  // nullptr: the request succeeds
    };
    // The first two cases use the same certificate and differ only in the setting, which shows
    // that tlsCaFile is what makes it acceptable. The others keep the test authority trusted and
    // break one thing each: host name, validity period or issuer.
    const Case cases[] = {
        {"good", true, nullptr},
        {"good", false, "unable to get local issuer certificate"},  // the system's store alone
        {"otherhost", true, "no alternative certificate subject name matches target host name '127.0.0.1'"},
        {"expired", true, "certificate has expired"},
        {"untrusted", true, "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cert) + (c.trustTestAuthority ? " with" : " without") + " tlsCaFile");
        testsupport::DevServer server(
            {.testFaults = true, .tlsCert = certs.cert(c.cert), .tlsKey = certs.key(c.cert)});
        ASSERT_EQ(server.baseUrl().rfind("https://", 0), 0u);
        // The case before may have left tlsCaFile set, and the second case needs it absent.
        engine::Config::reset();
        if (c.trustTestAuthority) engine::Config::set("tlsCaFile", certs.ca());
        engine::Log::clearCaptured();
        std::string url = server.baseUrl() + "/remote-config";
        auto r = await(engine::HttpClient::instance().get(url));
        auto stats = server.stats();
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.status, 200);
            EXPECT_NE(r.body.find("adsMultiplier"), std::string::npos);
            EXPECT_EQ(stats.requests["/remote-config"], 1);
            EXPECT_EQ(stats.tlsFailures, 0);
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            EXPECT_NE(engine::Log::captured().find("HTTP GET " + url + " failed: "), std::string::npos);
            // The client must break off during the handshake, before it sends a request, so the
            // server has counted none.
            EXPECT_TRUE(stats.requests.empty());
        }
        // Nothing reached the server in plain text.
        EXPECT_EQ(server.log().find("ERR_SSL_HTTP_REQUEST"), std::string::npos) << server.log();
    }
}

TEST_F(HttpClientTest, AnAuthorityFileThatCannotBeReadIsReportedAndOnlyTheSystemsAreTrusted) {
    const auto& certs = certificates();
    testsupport::DevServer server({.tlsCert = certs.cert("good"), .tlsKey = certs.key("good")});
    std::string missing = ::testing::TempDir() + "/no-such-authorities.pem";
    // The certificate is the good one, so the unreadable authority file is the only reason for the
    // failure. The request is still attempted, and it ends with the same issuer error as when the
    // setting is absent.
    engine::Config::set("tlsCaFile", missing);
    auto r = await(engine::HttpClient::instance().get(server.baseUrl() + "/remote-config"));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("unable to get local issuer certificate"), std::string::npos) << r.error;
    EXPECT_NE(engine::Log::captured().find("error: cannot load the authorities of the setting tlsCaFile (" +
                                           missing + ")"),
              std::string::npos)
        << engine::Log::captured();
}
