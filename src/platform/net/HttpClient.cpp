#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <map>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/Url.h"

namespace engine {

namespace {
struct Transfer {
    CURL* easy = nullptr;
    std::string url;
    std::string body;
    std::string caFile;  // the setting "tlsCaFile" when the request was made
    bool tooLong = false;
    char errorBuf[CURL_ERROR_SIZE] = {};
    Completion<HttpResponse> done;
};

size_t onData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * n;
    if (t->body.size() + len > HttpClient::kMaxBody) {
        t->tooLong = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, len);
    return len;
}

// The setting "tlsCaFile" names a PEM file of authorities trusted beside the system's (for private
// servers and tests); they are added to the connection's store, so the system's store stays in use.
CURLcode addTrustedAuthorities(CURL*, void* sslCtx, void* user) {
    const std::string& file = static_cast<Transfer*>(user)->caFile;
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslCtx), file.c_str(), nullptr) != 1) {
        static std::string reported;
        char why[256] = {};
        ERR_error_string_n(ERR_get_error(), why, sizeof why);
        ERR_clear_error();
        if (reported != file)
            Log::error("cannot load the authorities of the setting tlsCaFile (" + file + "): " + why +
                       "; only the system's are trusted");
        reported = file;
    }
    return CURLE_OK;
}

long timeoutMs(const char* key, double defSeconds) {
    // Zero would mean no limit to curl.
    return long(Config::getNumber(key, defSeconds, 0.001, 3600) * 1000);
}
}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    static const bool globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)globalInit;
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& [easy, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
    }
    impl_->transfers.clear();
    curl_multi_cleanup(impl_->multi);
}

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

int HttpClient::inFlight() const {
    return int(impl_->transfers.size());
}

Completion<HttpResponse> HttpClient::get(const std::string& url) {
    Completion<HttpResponse> done;
    std::string why;
    auto parsed = parseAllowedUrl(url, "http", &why);
    if (!parsed) {
        Log::error("HTTP request refused: " + why);
        done.set(HttpResponse{0, "", "refused: " + why});
        return done;
    }
    CURL* easy = curl_easy_init();
    if (!easy || !impl_->multi) {
        if (easy) curl_easy_cleanup(easy);
        Log::error("HTTP request failed: curl unavailable");
        done.set(HttpResponse{0, "", "curl unavailable"});
        return done;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->url = parsed->normalized;
    t->done = done;
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    t->caFile = Config::getString("tlsCaFile");
    if (!t->caFile.empty()) {
        // A store of the connection's own: curl shares its cached one between connections.
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, addTrustedAuthorities);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, t.get());
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One connection per request: curl silently resends a request whose reused connection dies, and a
    // request must go out exactly once.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs("httpConnectTimeoutSeconds", 5));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs("httpTimeoutSeconds", 15));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuf);
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        Log::error("HTTP request failed: cannot start " + t->url);
        done.set(HttpResponse{0, "", "cannot start"});
        return done;
    }
    impl_->transfers[easy] = std::move(t);
    return done;
}

void HttpClient::poll() {
    if (impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = impl_->transfers.find(easy);
        curl_multi_remove_handle(impl_->multi, easy);
        if (it == impl_->transfers.end()) {
            curl_easy_cleanup(easy);
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(it->second);
        impl_->transfers.erase(it);
        HttpResponse r;
        if (code == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.body = std::move(t->body);
        } else {
            r.error = t->tooLong ? "reply longer than " + std::to_string(kMaxBody) + " bytes"
                                 : (t->errorBuf[0] ? std::string(t->errorBuf) : curl_easy_strerror(code));
            Log::warning("HTTP GET " + t->url + " failed: " + r.error);
        }
        curl_easy_cleanup(easy);
        t->done.set(std::move(r));
    }
}

void HttpClient::waitForActivity(int timeoutMs) {
    if (!impl_->transfers.empty()) curl_multi_poll(impl_->multi, nullptr, 0, timeoutMs, nullptr);
    poll();
}

}  // namespace engine
