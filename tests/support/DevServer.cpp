/*
 * Runs the Node game server as a child process for tests and talks to it over loopback HTTP or
 * HTTPS. The constructor prepares a temp directory and launches the server, and launch() returns
 * only once the child has reported its port, which the URL and request methods then use. Faults,
 * the clock, sockets and statistics are driven through control requests that need the testFaults
 * option. Stopping keeps the data directory and port for a later restart, while destruction
 * removes the directory. A second class creates throwaway certificates with a script and owns
 * their directory in the same way.
 */
#include "support/DevServer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// The start limit runs from after the fork until the port line is read. The stop limit is how long
// the child gets after SIGTERM before SIGKILL.
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopTimeoutMs = 5000;
// Has to match the server's output character for character, since launch() reads the port from the
// digits right after it.
constexpr const char* kListening = "listening on 127.0.0.1:";

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll() takes a negative timeout as "wait forever", so a passed deadline
// would otherwise hang the caller.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The lookup happens in the parent because launch() uses execv(), which doesn't search PATH
// itself. Empty entries are skipped, and a short default list stands in when PATH is unset.
std::string findNode() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/node";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("DevServer: node is not on PATH (run scripts/bootstrap)");
}

// A file that can't be opened gives an empty string, so error messages can include a log without
// checking for it first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits for the child to exit for at most timeoutMs; true when it has been reaped.
bool reap(pid_t pid, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as gone. The deadline
        // is tested only after this, so even a timeout of 0 looks at the child once.
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

// The script and its dependency are checked before the temp directory is made, so those failures
// leave nothing to clean up.
DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {
    nodePath_ = findNode();
    fs::path root = fs::path(GAME_TESTS_DIR).parent_path() / "tools" / "gameserver";
    scriptPath_ = (root / "server.js").string();
    if (!fs::exists(scriptPath_)) throw std::runtime_error("DevServer: no game server at " + scriptPath_);
    if (!fs::exists(root / "node_modules" / "socket.io"))
        throw std::runtime_error("DevServer: socket.io is not installed in " + root.string() +
                                 " (run scripts/bootstrap)");

    std::string pattern = (fs::temp_directory_path() / "devserver-XXXXXX").string();
    // mkdtemp() overwrites the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error(std::string("DevServer: cannot make a temp directory: ") +
                                 std::strerror(errno));
    tempDir_ = buf.data();
    dataDir_ = tempDir_ + "/data";
    logFile_ = tempDir_ + "/server.log";

    // A constructor that throws never gets its destructor run, so the directory has to be removed
    // here. By then launch() has already ended any child it started.
    try {
        if (!options_.remoteConfigJson.empty()) {
            remoteConfigPath_ = tempDir_ + "/remote-config.json";
            std::ofstream(remoteConfigPath_, std::ios::binary) << options_.remoteConfigJson;
        } else {
            // May be empty, in which case launch() leaves out the --remote-config option.
            remoteConfigPath_ = options_.remoteConfigFile;
        }
        // Port 0 asks for a free port, and launch() stores the one actually reported in port_.
        launch(0);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(tempDir_, ec);
        throw;
    }
}

DevServer::~DevServer() {
    // The child goes first, so that it can't write into the directory while it is being removed.
    kill();
    std::error_code ec;
    fs::remove_all(tempDir_, ec);
}

std::string DevServer::baseUrl() const {
    return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string DevServer::socketUrl() const {
    return std::string(tls() ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_);
}

std::string DevServer::log() const {
    return readFile(logFile_);
}

// Starts the child with its output redirected and blocks until the port is known. On failure it
// throws with no child left running. It expects no child to be running already, since pid_ and
// stdoutFd_ are overwritten.
void DevServer::launch(int port) {
    std::vector<std::string> args = {nodePath_, scriptPath_, "--port", std::to_string(port),
                                     "--data",  dataDir_};
    if (options_.testFaults) args.push_back("--test-faults");
    if (options_.pingIntervalMs > 0) {
        args.push_back("--ping-interval");
        args.push_back(std::to_string(options_.pingIntervalMs));
    }
    if (options_.pingTimeoutMs > 0) {
        args.push_back("--ping-timeout");
        args.push_back(std::to_string(options_.pingTimeoutMs));
    }
    if (!remoteConfigPath_.empty()) {
        args.push_back("--remote-config");
        args.push_back(remoteConfigPath_);
    }
    if (tls()) {
        args.insert(args.end(), {"--tls-cert", options_.tlsCert, "--tls-key", options_.tlsKey});
    }
    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    // These pointers refer into the strings in args, so args must not change from here until the
    // exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Appending keeps the output of earlier runs, so log() covers restarts too.
    int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out[2];
    if (logFd < 0 || nullFd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        if (logFd >= 0) ::close(logFd);
        if (nullFd >= 0) ::close(nullFd);
        throw std::runtime_error(std::string("DevServer: cannot set up the server's output: ") +
                                 std::strerror(errno));
    }

    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl(). If the parent was gone
        // before that, the parent pid has changed and the child leaves by itself.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(nullFd, 0);
        ::dup2(out[1], 1);
        ::dup2(logFd, 2);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(logFd);
    ::close(nullFd);
    if (pid < 0) {
        ::close(out[0]);
        throw std::runtime_error(std::string("DevServer: fork failed: ") + std::strerror(errno));
    }
    pid_ = pid;
    // Stays open until kill(), so the server's stdout keeps a reader for as long as it runs.
    stdoutFd_ = out[0];

    // The server prints exactly one line on stdout once it listens.
    std::string seen;
    auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    for (;;) {
        auto at = seen.find(kListening);
        auto eol = at == std::string::npos ? std::string::npos : seen.find('\n', at);
        if (eol != std::string::npos) {
            port_ = std::atoi(seen.c_str() + at + std::strlen(kListening));
            if (port_ > 0) return;
        }
        pollfd p{stdoutFd_, POLLIN, 0};
        int left = msLeft(deadline);
        // Waits in slices of at most 100 ms, so that an exit of the child is noticed between them
        // instead of at the full deadline.
        int n = left > 0 ? ::poll(&p, 1, std::min(left, 100)) : 0;
        bool exited = false;
        if (n > 0) {
            char chunk[256];
            // The parent closed its copy of the write end after the fork, so a read of 0 means the
            // child's side is closed.
            ssize_t got = ::read(stdoutFd_, chunk, sizeof chunk);
            if (got > 0) {
                seen.append(chunk, static_cast<size_t>(got));
                continue;
            }
            // Its output closed before the line came: the server is on its way out.
            exited = reap(pid_, msLeft(deadline));
        } else {
            exited = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
        }
        if (exited || msLeft(deadline) == 0) {
            // The child has been reaped and its pid may be reused, so it is cleared before kill()
            // could signal it. kill() then still closes the pipe.
            if (exited) pid_ = -1;
            kill();
            throw std::runtime_error(std::string("DevServer: the game server ") +
                                     (exited ? "exited" : "did not report its port in time") +
                                     "; its log:\n" + log());
        }
    }
}

// Asks with SIGTERM, forces with SIGKILL after the stop limit, and reaps in both cases. Clearing
// pid_ and stdoutFd_ makes a second call do nothing, so stop() followed by the destructor works.
// port_ is kept for restart().
void DevServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (!reap(pid_, kStopTimeoutMs)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    if (stdoutFd_ >= 0) {
        ::close(stdoutFd_);
        stdoutFd_ = -1;
    }
}

void DevServer::stop() {
    kill();
}

// Passes the previous port and the same data directory, so URLs handed out earlier stay valid.
void DevServer::restart() {
    kill();
    launch(port_);
}

// Writes to the temp directory even if the options named a file, so the caller's file is left
// alone. Later restarts keep using the new path.
void DevServer::setRemoteConfig(const std::string& json) {
    remoteConfigPath_ = tempDir_ + "/remote-config.json";
    std::ofstream(remoteConfigPath_, std::ios::binary | std::ios::trunc) << json;
    restart();
}

// A single deadline covers connecting, sending and reading. Any failure or timeout gives a default
// Reply instead of an exception. The target goes into the request as it is, so callers encode its
// values first.
DevServer::Reply DevServer::get(const std::string& target, int timeoutMs) const {
    if (tls()) return getTls(target, timeoutMs);
    Reply reply;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return reply;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    std::string response;
    bool ok = true;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A non-blocking connect normally reports EINPROGRESS. The socket then turns writable on
        // success and on failure alike, so SO_ERROR has to tell which it was.
        ok = errno == EINPROGRESS;
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        ok = ok && ::poll(&p, 1, msLeft(deadline)) == 1 &&
             ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    if (ok) {
        // With "Connection: close" the server's closing marks the end of the reply, so the loop
        // below reads until recv() returns 0.
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                              "\r\nConnection: close\r\n\r\n";
        size_t sent = 0;
        while (ok && sent < request.size()) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, msLeft(deadline)) != 1) {
                ok = false;
                break;
            }
            // MSG_NOSIGNAL turns a broken connection into an error code, where SIGPIPE would end
            // the test process. A send may be partial, so sent moves on by what was taken.
            ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN) {
                ok = false;
                break;
            }
            if (n > 0) sent += static_cast<size_t>(n);
        }
        while (ok) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, msLeft(deadline)) != 1) {
                ok = false;  // timed out: no reply
                break;
            }
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EAGAIN) continue;
                ok = false;
                break;
            }
            response.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(fd);

    auto headEnd = response.find("\r\n\r\n");
    // The prefix is nine characters long, so the status begins at offset 9: "HTTP/1.1 503 ..."
    // gives 503. A connection closed before the blank line counts as no reply.
    if (!ok || response.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) return reply;
    reply.status = std::atoi(response.c_str() + 9);
    reply.body = response.substr(headEnd + 4);
    return reply;
}

DevServer::Reply DevServer::getTls(const std::string& target, int timeoutMs) const {
    Reply reply;
    CURL* easy = curl_easy_init();
    if (!easy) return reply;
    std::string url = baseUrl() + target;
    std::string body;
    // The plus turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt() needs. Returning less than size * n would make curl abort the transfer.
    auto append = +[](char* data, size_t size, size_t n, void* user) {
        static_cast<std::string*>(user)->append(data, size * n);
        return size * n;
    };
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Peer and host checks are off for these requests, so a reply here doesn't show that a client
    // would accept the certificate.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    // An HTTP error status still ends in CURLE_OK, so a 503 reaches the caller as a status, while
    // a failed transfer gives the default Reply.
    if (curl_easy_perform(easy) == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        reply.status = int(status);
        reply.body = std::move(body);
    }
    curl_easy_cleanup(easy);
    return reply;
}

std::string DevServer::encode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned so that bytes above 127 don't give negative indexes into hex. A space
    // (0x20) becomes %20, and each byte of a multi-byte character is escaped by itself.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Throws before sending anything if the server was started without the test option. An answer
// other than 200 also throws, so callers can rely on the returned body.
std::string DevServer::control(const std::string& target) {
    if (!options_.testFaults)
        throw std::logic_error("DevServer: " + target + " needs DevServerOptions::testFaults");
    Reply r = get(target);
    if (r.status != 200)
        throw std::runtime_error("DevServer: " + target + " answered " + std::to_string(r.status) + " " +
                                 r.body);
    return r.body;
}

namespace {
// An empty path is left out of the query. Count 2 and path "/a" end in "&count=2&path=%2Fa", and
// callers add their own parameters behind that.
std::string faultQuery(const std::string& kind, int count, const std::string& path) {
    std::string q = "/__test/fault?kind=" + kind + "&count=" + std::to_string(count);
    if (!path.empty()) q += "&path=" + DevServer::encode(path);
    return q;
}
}  // namespace

void DevServer::failNext(int count, int status, const std::string& path) {
    control(faultQuery("status", count, path) + "&code=" + std::to_string(status));
}

void DevServer::notJsonNext(int count, const std::string& path) {
    control(faultQuery("notjson", count, path));
}

void DevServer::slowNext(int delayMs, int count, const std::string& path) {
    control(faultQuery("slow", count, path) + "&delayMs=" + std::to_string(delayMs));
}

void DevServer::dropNext(int count, const std::string& path) {
    control(faultQuery("drop", count, path));
}

void DevServer::replyNext(int status, const std::string& body, int count, const std::string& path) {
    // The body is encoded because an "&" or "#" inside it would otherwise cut the query short.
    control(faultQuery("body", count, path) + "&code=" + std::to_string(status) + "&body=" + encode(body));
}

void DevServer::resetFaults() {
    control("/__test/reset");
}

int DevServer::disconnectSockets(bool serverSide) {
    auto j = nlohmann::json::parse(
        control(std::string("/__test/sockets?mode=") + (serverSide ? "server" : "transport")));
    return j.at("disconnected").get<int>();
}

int DevServer::emit(const std::string& event, const std::string& argsJson) {
    // The arguments travel as JSON text inside the query, and the result is the socket count the
    // server reports.
    auto j =
        nlohmann::json::parse(control("/__test/emit?event=" + encode(event) + "&args=" + encode(argsJson)));
    return j.at("sockets").get<int>();
}

DevServer::Stats DevServer::stats() {
    auto j = nlohmann::json::parse(control("/__test/stats"));
    Stats s;
    s.sockets = j.at("sockets").get<int>();
    s.hello = j.at("hello").get<int>();
    for (auto& [path, n] : j.at("requests").items()) s.requests[path] = n.get<int>();
    // This count may be absent and then reads as 0, while a missing sockets, hello or requests
    // entry throws.
    s.tlsFailures = j.value("tlsFailures", 0);
    return s;
}

TestCertificates::TestCertificates() {
    std::string pattern = (fs::temp_directory_path() / "testcerts-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error(std::string("TestCertificates: cannot make a temp directory: ") +
                                 std::strerror(errno));
    dir_ = buf.data();
    std::string script = std::string(GAME_TESTS_DIR) + "/support/make_test_certs.sh";
    std::string command = "bash '" + script + "' '" + dir_ + "' > '" + dir_ + "/make.log' 2>&1";
    if (std::system(command.c_str()) != 0) {
        // The script's output is read before the directory holding it is removed, so that the
        // exception can carry it.
        std::string why = readFile(dir_ + "/make.log");
        std::error_code ec;
        fs::remove_all(dir_, ec);
        throw std::runtime_error("TestCertificates: " + script +
                                 " failed (is openssl installed? run "
                                 "scripts/bootstrap): " +
                                 why);
    }
}

TestCertificates::~TestCertificates() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void DevServer::advanceClock(std::int64_t ms) {
    control("/__test/clock?advanceMs=" + std::to_string(ms));
}

std::string DevServer::registerPlayer(const std::string& username) {
    Reply r = get("/users/register?deviceID=" + encode("test-" + username) +
                  "&device_Lang=English&userPlatform=Linux&username=" + encode(username));
    // Parsing without exceptions turns a bad body into a value that is not an object, so the error
    // below can still quote what was received.
    auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (r.status != 200 || !j.is_object() || !j.contains("_id"))
        throw std::runtime_error("DevServer: registering " + username + " failed: " + r.body);
    return j["_id"].get<std::string>();
}

std::string DevServer::finishGame(const std::string& userId, int level, std::int64_t durationMs) {
    Reply start = get("/users/startGame?userID=" + encode(userId) + "&level=" + std::to_string(level));
    auto s = nlohmann::json::parse(start.body, nullptr, false);
    if (start.status != 200 || !s.is_object() || !s.contains("_id"))
        throw std::runtime_error("DevServer: starting a game failed: " + start.body);
    std::string gameId = s["_id"].get<std::string>();
    // The clock moves between start and end, so the server sees the game last that long without
    // the test waiting. A positive duration needs the testFaults option, and zero skips this
    // request.
    if (durationMs > 0) advanceClock(durationMs);
    Reply end = get("/users/endGame?gameID=" + encode(gameId) + "&status=1");
    auto e = nlohmann::json::parse(end.body, nullptr, false);
    if (end.status != 200 || !e.is_object() || !e.contains("rank"))
        throw std::runtime_error("DevServer: ending a game failed: " + end.body);
    return gameId;
}

}  // namespace testsupport
