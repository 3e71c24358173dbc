#pragma once
// HTTP GET on libcurl's multi interface, polled once per frame by a scene system (before the per-frame
// steps), so completions are always delivered on the main thread. Several requests may be in flight.
//
//   engine::HttpResponse r = co_await engine::HttpClient::instance().get(url);
//   if (r.ok() && r.status == 200) ...
//
// TLS verifies the peer and the host name against the system's authorities and those of the file the
// setting "tlsCaFile" names. Timeouts come from the settings "httpConnectTimeoutSeconds"
// (default 5) and "httpTimeoutSeconds" (default 15), so a dead server ends as a failure. Only addresses
// that parseAllowedUrl accepts for "http" are requested; others fail at once with a logged error.
#include <memory>
#include <string>

#include "platform/core/Sequence.h"

namespace engine {

struct HttpResponse {
    long status = 0;  // 0 when no reply arrived
    std::string body;
    std::string error;  // why no reply arrived; empty when one did
    bool ok() const { return error.empty(); }
};

class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    static HttpClient& instance();

    Completion<HttpResponse> get(const std::string& url);
    // Moves the transfers on and completes the finished ones; never blocks.
    void poll();
    int inFlight() const;
    // Waits at most `timeoutMs` for network activity (for loops that run frames faster than real time,
    // such as the headless driver and tests), then polls.
    void waitForActivity(int timeoutMs);

    // Largest body accepted; a longer reply is a failure.
    static constexpr size_t kMaxBody = 8 * 1024 * 1024;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
