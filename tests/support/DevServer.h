#pragma once
// The development game server (tools/gameserver) as a test fixture: started with node on a free
// loopback port with a fresh temporary data directory, stopped and cleaned up by the destructor.
//
//   testsupport::DevServer server({.testFaults = true});
//   config.gameServerUrl = server.baseUrl();      // http://127.0.0.1:PORT
//   config.socketUrl = server.socketUrl();        // ws://127.0.0.1:PORT
//   server.failNext(2);                           // the next two replies answer 500
//
// Every wait is bounded; a server that does not start throws std::runtime_error with its log.
// The server is killed when the thread that started it ends (the test's main thread, as a rule),
// so a crashed test leaks no process.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

struct DevServerOptions {
    // Enables the /__test/ control endpoints that the fault and socket helpers below use.
    bool testFaults = false;
    // Remote settings served at /remote-config: a JSON object text written to a temp file, or a
    // file given by path. Both empty: the committed tools/gameserver/remote-config.json.
    std::string remoteConfigJson;
    std::string remoteConfigFile;
    // Socket.IO heartbeat; 0 keeps the server's defaults (25000 and 20000 ms). Short values let a
    // test see pings answered, or a silent client dropped, in well under a second.
    int pingIntervalMs = 0;
    int pingTimeoutMs = 0;
    // PEM certificate chain and key: the server speaks HTTPS and WSS only, and baseUrl and socketUrl
    // say so. The helpers below still reach it, whatever its certificate (they verify nothing).
    std::string tlsCert;
    std::string tlsKey;
};

// Certificates of the TLS tests, made with openssl in a fresh directory removed by the destructor:
// ca.pem (the authority to trust), and good, otherhost (for other.example), expired and untrusted
// (from an authority nobody trusts), each as NAME.pem and NAME.key. Throws when openssl fails.
class TestCertificates {
  public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;
    std::string ca() const { return dir_ + "/ca.pem"; }
    std::string cert(const std::string& name) const { return dir_ + "/" + name + ".pem"; }
    std::string key(const std::string& name) const { return dir_ + "/" + name + ".key"; }

  private:
    std::string dir_;
};

class DevServer {
  public:
    struct Reply {
        int status = 0;  // 0: no reply (refused, dropped or timed out)
        std::string body;
    };

    struct Stats {
        int sockets = 0;                      // connected Socket.IO clients
        int hello = 0;                        // "hello" events received so far
        std::map<std::string, int> requests;  // requests per served path
        int tlsFailures = 0;                  // connections that did not complete a TLS handshake
    };

    explicit DevServer(DevServerOptions options = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;    // "http://127.0.0.1:PORT" ("https" with TLS)
    std::string socketUrl() const;  // "ws://127.0.0.1:PORT" ("wss" with TLS)
    const std::string& dataDir() const { return dataDir_; }
    const std::string& logFile() const { return logFile_; }
    bool running() const { return pid_ > 0; }
    std::string log() const;  // what the server wrote to stderr

    // Stops the server (SIGTERM, then SIGKILL after a bounded wait); its data stays.
    void stop();
    // Starts it again on the same port with the same data directory; stops it first if running.
    void restart();
    // Replaces the remote settings (a JSON object text) and restarts the server, which reads them
    // only at start.
    void setRemoteConfig(const std::string& json);

    // A plain GET of a path with its query (already encoded) on the server; never throws.
    Reply get(const std::string& target, int timeoutMs = 10000) const;
    // Percent-encodes a query value (everything but unreserved characters).
    static std::string encode(const std::string& value);

    // Faults for the next `count` replies of `path` (empty: any served path). Need testFaults.
    void failNext(int count = 1, int status = 500, const std::string& path = {});
    void notJsonNext(int count = 1, const std::string& path = {});
    void slowNext(int delayMs, int count = 1, const std::string& path = {});
    void dropNext(int count = 1, const std::string& path = {});
    void replyNext(int status, const std::string& body, int count = 1, const std::string& path = {});
    void resetFaults();

    // Socket helpers. disconnectSockets answers how many were disconnected: a transport close
    // (clients reconnect by themselves) or, with serverSide, a server disconnect (they do not).
    int disconnectSockets(bool serverSide = false);
    // Sends an event with the given JSON array of arguments to every socket; answers their number.
    int emit(const std::string& event, const std::string& argsJson = "[]");
    Stats stats();
    // Moves the server's clock forward, so game times can be set without waiting.
    void advanceClock(std::int64_t ms);

    // Game set-up through the real requests: a new player's id; a solved game of a level that
    // lasted about durationMs on the server's clock, answering its id. Throw on failure.
    std::string registerPlayer(const std::string& username);
    std::string finishGame(const std::string& userId, int level, std::int64_t durationMs);

  private:
    void launch(int port);
    Reply getTls(const std::string& target, int timeoutMs) const;
    bool tls() const { return !options_.tlsCert.empty(); }
    void kill();
    std::string control(const std::string& target);

    DevServerOptions options_;
    std::string nodePath_;
    std::string scriptPath_;
    std::string tempDir_;
    std::string dataDir_;
    std::string logFile_;
    std::string remoteConfigPath_;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
