/*
 * Simulates online services: initialisation, anonymous sign-in, a data collection switch and
 * remote settings. Initialisation and sign-in return a Task at once and settle it from a delayed
 * call on the scene's scheduler. Settings fetches wait in a shared list until poll() finds them
 * ready and hands them to FetchDriver, which picks the settings, stores them and raises
 * FetchCompleted. The session and the last good settings are kept as JSON files in the data
 * directory. The services share one State, which reset() replaces as a whole.
 */
#include "platform/sdk/gameservices/GameServices.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/StateDump.h"
#include "platform/net/HttpClient.h"

namespace fs = std::filesystem;

namespace engine::gameservices {

namespace {

constexpr const char* kSessionFile = "gameservices.json";
constexpr const char* kCacheFile = "remote-config-cache.json";

struct State {
    bool initStarted = false;
    bool initialized = false;
    bool collecting = false;
    // Null until initialisation has succeeded; AuthenticationService::Instance() hands out this
    // pointer.
    std::unique_ptr<AuthenticationService> auth;
    std::vector<Completion<HttpResponse>> fetches;
    std::string lastOrigin;
};
State& state() {
    static State s;
    return s;
}

float operationDelay() {
    return float(Config::getNumber("servicesDelaySeconds", 0.2, 0, 60));
}

// An empty path stands for "no data directory"; readJsonObject() and writeJsonFile() both take it
// as nothing to read or write.
fs::path dataFile(const char* name) {
    const std::string& dir = Config::dataDir();
    return dir.empty() ? fs::path() : fs::path(dir) / name;
}

std::optional<nlohmann::json> readJsonObject(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path);
    // A file that cannot be opened is the normal first-run case and passes silently; only unusable
    // content below is worth a warning.
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto j = parseJson(ss.str(), &why);
    if (!j || !j->is_object()) {
        Log::warning("game services: " + path.string() + " is not a JSON object" +
                     (why.empty() ? "" : " (" + why + ")") + "; ignored");
        return std::nullopt;
    }
    return j;
}

// Temporary file, then rename, so a crash never leaves half a file.
bool writeJsonFile(const fs::path& path, const nlohmann::json& j) {
    if (path.empty()) return false;
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The inner scope closes the stream before the rename. Access is narrowed to the owner
        // before any content is written.
        std::ofstream out(tmp, std::ios::trunc);
        std::error_code ec;
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, ec);
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out.flush();
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

std::string newPlayerId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    std::string id;
    // Subtracting 1 from sizeof leaves out the terminating zero, so the index stays within the 62
    // letters and digits.
    for (int i = 0; i < 28; ++i) id += alphabet[rd() % (sizeof(alphabet) - 1)];
    return id;
}

void after(float seconds, std::function<void()> fn) {
    Scene::current().scheduler().delayedCall(seconds, true, std::move(fn));
}

// A good answer is a JSON object of settings; anything else counts as a failed fetch.
std::optional<nlohmann::json> settingsFrom(const HttpResponse& r, std::string& why) {
    if (!r.ok()) {
        why = r.error;
        return std::nullopt;
    }
    // Other success codes count as failures too: a 204, for instance, sends the caller to the
    // cached settings.
    if (r.status != 200) {
        why = "status " + std::to_string(r.status);
        return std::nullopt;
    }
    std::string error;
    auto j = parseJson(r.body, &error);
    if (!j || !j->is_object()) {
        why = "the reply is not a JSON object" + (error.empty() ? "" : " (" + error + ")");
        return std::nullopt;
    }
    return j;
}

}  // namespace

// Applies a finished fetch: remote when the server answered settings, else the cache, else defaults.
struct FetchDriver {
    // The new values are in place before FetchCompleted is raised, so a listener can read them
    // straight away. The response carries the status and body of the server's reply even when the
    // settings come from the cache or are empty.
    static void complete(const HttpResponse& r) {
        RemoteConfigService& service = RemoteConfigService::Instance();
        ConfigResponse response;
        response.status = r.status;
        response.body = r.body;
        std::string why;
        if (auto settings = settingsFrom(r, why)) {
            response.requestOrigin = ConfigOrigin::Remote;
            service.appConfig_.values_ = *settings;
            // A failed cache write costs only the fallback for a later fetch; the settings just
            // received still apply.
            if (!Config::dataDir().empty() && !writeJsonFile(dataFile(kCacheFile), *settings))
                Log::warning("game services: cannot write the remote settings cache");
        } else if (auto cached = readJsonObject(dataFile(kCacheFile))) {
            Log::info("game services: remote settings fetch failed (" + why + "); using the cached settings");
            response.requestOrigin = ConfigOrigin::Cached;
            service.appConfig_.values_ = *cached;
        } else {
            Log::info("game services: remote settings fetch failed (" + why + "); using the defaults");
            response.requestOrigin = ConfigOrigin::Default;
            service.appConfig_.values_ = nlohmann::json::object();
        }
        state().lastOrigin = originName(response.requestOrigin);
        service.FetchCompleted.raise(response);
    }
};

namespace {

void pollFetches() {
    auto& fetches = state().fetches;
    if (fetches.empty()) return;
    std::vector<HttpResponse> done;
    // Ready fetches are copied out and removed before any is completed, because a listener may
    // start another fetch, and adding to the list during the walk could invalidate it.
    std::erase_if(fetches, [&](const Completion<HttpResponse>& c) {
        if (!c.ready()) return false;
        done.push_back(c.get());
        return true;
    });
    for (auto& r : done) FetchDriver::complete(r);
}

}  // namespace

// ---- Task ----

Task::Task() = default;
// Const because the delayed callbacks call it on a task captured by value, which is const inside a
// non-mutable lambda. The same goes for fail().
void Task::succeed() const {
    c_.set(Outcome{});
}
void Task::fail(const std::string& reason) const {
    c_.set(Outcome{false, reason});
}
// False while the task is still pending, so false alone does not mean success.
bool Task::failed() const {
    return c_.ready() && !c_.get().ok;
}
// Turns a stored failure into an exception at the co_await, where the awaiting coroutine can catch
// it.
void Task::await_resume() const {
    Outcome o = c_.get();
    if (!o.ok) throw ServicesException(o.error);
}

// ---- services ----

Task GameServices::InitializeAsync() {
    Task task;
    State& s = state();
    // Asking again after success succeeds at once, while asking during the delay fails.
    // initStarted is set before the delay to tell the two apart.
    if (s.initialized) {
        task.succeed();
        return task;
    }
    if (s.initStarted) {
        task.fail("the services are already initialising");
        return task;
    }
    s.initStarted = true;
    after(operationDelay(), [task] {
        State& s = state();
        if (Config::getBool("servicesFailInit")) {
            // Cleared so that a later call can try again instead of being told that initialisation
            // is under way.
            s.initStarted = false;
            task.fail("the online services could not be initialised");
            return;
        }
        s.initialized = true;
        s.auth = std::make_unique<AuthenticationService>();
        // A stored session signs the player in at once, as a remembered session does.
        if (auto session = readJsonObject(dataFile(kSessionFile))) {
            // A session file without a text playerId leaves the player signed out; initialisation
            // still succeeds.
            if (session->contains("playerId") && (*session)["playerId"].is_string())
                s.auth->playerId_ = (*session)["playerId"].get<std::string>();
        }
        task.succeed();
    });
    return task;
}

bool GameServices::IsInitialized() {
    return state().initialized;
}

void GameServices::attach() {
    reset();
    StateDump::addSection("gameservices", [] {
        State& s = state();
        return nlohmann::json{{"initialized", s.initialized},
                              {"signedIn", s.auth && s.auth->IsSignedIn()},
                              {"playerId", s.auth ? s.auth->PlayerId() : ""},
                              {"collecting", s.collecting},
                              {"lastOrigin", s.lastOrigin},
                              {"appConfig", RemoteConfigService::Instance().appConfig().values()}};
    });
}

void GameServices::poll() {
    pollFetches();
}

void GameServices::reset() {
    // Destroys the authentication service, so pointers from its Instance() must not be kept across
    // a reset. Waiting fetches are dropped and never reach a listener. RemoteConfigService lives
    // outside State, so its listeners and values are cleared separately below.
    state() = State{};
    RemoteConfigService& rc = RemoteConfigService::Instance();
    rc.FetchCompleted.clear();
    rc.appConfig_ = RuntimeConfig{};
}

AuthenticationService* AuthenticationService::Instance() {
    return state().auth.get();
}

Task AuthenticationService::SignInAnonymouslyAsync() {
    Task task;
    if (IsSignedIn()) {
        task.fail("the player is already signed in");
        return task;
    }
    after(operationDelay(), [task] {
        State& s = state();
        // Looked up when the delay ends, not when it began, as a reset in between removes the
        // service.
        if (!s.auth) {
            task.fail("the online services are not initialised");
            return;
        }
        if (Config::getBool("servicesFailSignIn")) {
            task.fail("the anonymous sign-in failed");
            return;
        }
        s.auth->playerId_ = newPlayerId();
        // The player is signed in even if the session cannot be stored. With no data directory the
        // write returns false by design, so the second condition keeps that case quiet.
        if (!writeJsonFile(dataFile(kSessionFile), {{"playerId", s.auth->playerId_}}) &&
            !Config::dataDir().empty())
            Log::warning("game services: cannot keep the session in the data directory");
        task.succeed();
    });
    return task;
}

void AnalyticsService::StartDataCollection() {
    if (state().collecting) return;
    state().collecting = true;
    Log::info("game services: analytics data collection started");
}

bool AnalyticsService::IsCollecting() {
    return state().collecting;
}

const char* originName(ConfigOrigin origin) {
    switch (origin) {
        case ConfigOrigin::Default:
            return "Default";
        case ConfigOrigin::Cached:
            return "Cached";
        case ConfigOrigin::Remote:
            return "Remote";
    }
    return "?";
}

float RuntimeConfig::GetFloat(const std::string& key, float defaultValue) const {
    // A missing key or a value of another type gives the default, so a number stored as text, such
    // as "5", is not converted.
    if (!values_.is_object()) return defaultValue;
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_number()) return defaultValue;
    // Beyond float's range the value is an infinity (converting it directly would be undefined).
    double d = it->get<double>();
    // For example 1e39 is a valid double but above the largest float, about 3.4e38, so it becomes
    // infinity.
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return float(d);
}

RemoteConfigService& RemoteConfigService::Instance() {
    static RemoteConfigService service;
    return service;
}

void RemoteConfigService::startFetch() {
    std::string url = Config::getString("remoteConfigUrl");
    if (url.empty()) {
        // Completes like a fetch that got no answer.
        Completion<HttpResponse> c;
        // Queued like a real reply, so FetchCompleted is raised from the next poll() and not
        // inside this call; a listener added right after starting the fetch still hears it.
        c.set(HttpResponse{0, "", "no remoteConfigUrl setting"});
        state().fetches.push_back(c);
        return;
    }
    state().fetches.push_back(HttpClient::instance().get(url));
}

// Also counts fetches that have been answered but not yet taken up by poll().
int RemoteConfigService::fetchesInFlight() const {
    return int(state().fetches.size());
}

}  // namespace engine::gameservices
