/*
 * Plays a JSON script against the game without a window. run() reads the script and hands it to
 * runSteps(), which looks each step up by name in a shared table and calls its handler; the table
 * has to be filled by registerDriverSteps() first. Handlers run frames or queue input on the
 * driver, and the frame loop collects that input through poll(). Errors travel as text, with ""
 * for success, and the first one ends the script and becomes exit status 1.
 */
#include "app/HeadlessDriver.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/core/JsonParse.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StateDump.h"
#include "platform/net/HttpClient.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// A static inside the function is built on first use, so steps can be added at any time without
// relying on the order in which globals are initialized.
std::map<std::string, HeadlessDriver::Step>& steps() {
    static std::map<std::string, HeadlessDriver::Step> s;
    return s;
}

// Digits only; an index longer than any list can be is out of range anyway.
constexpr size_t kMaxIndexDigits = 9;

std::optional<size_t> listIndex(const std::string& digits) {
    if (digits.empty() || digits.size() > kMaxIndexDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // Nine digits give at most 999999999, so stoul cannot overflow and throw here.
    return size_t(std::stoul(digits));
}

// Follows "Component.field.sub[2]" into a dumped object.
const json* fieldOf(const json& object, const std::string& fieldPath, std::string& error) {
    // The result points into the given object and is valid only as long as that object is; null
    // comes with a message in error. The first dot ends the component name, and a path with
    // nothing after that dot yields the whole component.
    auto dot = fieldPath.find('.');
    if (dot == std::string::npos) {
        error = "\"field\" must be Component.field";
        return nullptr;
    }
    const json& comps = object["components"];
    std::string comp = fieldPath.substr(0, dot);
    if (!comps.contains(comp)) {
        error = "the object has no component " + comp;
        return nullptr;
    }
    const json* cur = &comps[comp];
    std::string rest = fieldPath.substr(dot + 1);
    std::stringstream ss(rest);
    std::string part;
    while (std::getline(ss, part, '.')) {
        std::string key = part;
        std::vector<size_t> indices;
        // Takes indices off the end of the part and puts each at the front, which restores their
        // written order: "items[2][0]" gives up 0, then 2, leaving the key "items" and the indices
        // 2, 0. A ']' without a '[' stays in the key and is looked up as part of the name.
        while (!key.empty() && key.back() == ']') {
            auto open = key.rfind('[');
            if (open == std::string::npos) break;
            auto index = listIndex(key.substr(open + 1, key.size() - open - 2));
            if (!index) {
                error = "bad list index in " + fieldPath;
                return nullptr;
            }
            indices.insert(indices.begin(), *index);
            key = key.substr(0, open);
        }
        if (!key.empty()) {
            // Tested before the lookup because operator[] on a const object has no defined result
            // for a missing key.
            if (!cur->is_object() || !cur->contains(key)) {
                error = "no field " + fieldPath;
                return nullptr;
            }
            cur = &(*cur)[key];
        }
        for (size_t i : indices) {
            if (!cur->is_array() || i >= cur->size()) {
                error = "index out of range in " + fieldPath;
                return nullptr;
            }
            cur = &(*cur)[i];
        }
    }
    return cur;
}

// Dumped numbers went through float: an expected value matches within this much.
constexpr double kNumberTolerance = 1e-4;

// The float nearest 0.1 differs from the double 0.1 by about 1.5e-9, so the two match, and 3
// matches 3.0. The tolerance covers only two plain numbers; those inside arrays or objects are
// compared exactly.
bool valuesEqual(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < kNumberTolerance;
    return a == b;
}

std::string writeFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    // A folder that cannot be made is not reported here; opening the file then fails and gives the
    // message.
    if (fs::path(path).has_parent_path()) fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    if (!out) return "cannot write " + path;
    out << text;
    return out ? "" : "cannot write " + path;
}

// A day of virtual time; more is a mistake in the script, not a wait.
constexpr double kMaxWaitSeconds = 86400;
// How long a frame waits for the network while requests are out, in real milliseconds.
constexpr int kNetworkMomentMs = 25;
// A wait of n frames' length, give or take rounding, is n frames, not n + 1.
constexpr double kFrameRounding = 1e-9;
// State dumps indent by one space: readable, and not much bigger than on one line.
constexpr int kDumpIndent = 1;

// Invalid UTF-8 is replaced instead of making dump() throw, so an error message can quote any
// value. runSteps() also calls this outside its try block.
std::string text(const json& v) {
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

void registerDriverSteps() {
    HeadlessDriver::addStep("wait", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_number() || !(a.get<double>() >= 0 && a.get<double>() <= kMaxWaitSeconds))
            return "\"wait\" needs seconds";
        double dt = ctx.session.options().dt;
        // Rounds up to whole frames: at a dt of 1/30, 0.01 s is 0.3 frames and runs one, and 1.5 s
        // runs 45 even if the division lands a hair above 45. A wait of 0 runs none.
        long n = long(std::ceil(a.get<double>() / dt - kFrameRounding));
        ctx.driver.frames(n);
        return "";
    });
    HeadlessDriver::addStep("frames", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_number_integer() || a.get<long>() < 0) return "\"frames\" needs a whole number";
        ctx.driver.frames(a.get<long>());
        return "";
    });
    HeadlessDriver::addStep("dump", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_string()) return "\"dump\" needs a file name";
        return writeFile(ctx.resolveFile(a.get<std::string>()),
                         engine::StateDump::dump(ctx.session.scene()).dump(kDumpIndent));
    });
    HeadlessDriver::addStep("store", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_object()) return "\"store\" needs an object of keys and values";
        auto& store = ctx.session.store();
        // Items come in key order, not script order. A value of the wrong kind ends the step
        // before Save(), with the keys ahead of it already set.
        for (auto& [k, v] : a.items()) {
            if (v.is_number_integer())
                store.SetInt(k, v.get<int>());
            else if (v.is_number_float())
                store.SetFloat(k, v.get<float>());
            else if (v.is_string())
                store.SetString(k, v.get<std::string>());
            else
                return "\"store\": " + k + " must be a number or a text";
        }
        return store.Save() ? "" : "the store could not be saved";
    });
    // With a path alone it checks that the object exists, and a "field" without "equals" checks
    // that the field does. It runs no frames itself, so "waitFor" can repeat it between frames of
    // its own.
    HeadlessDriver::addStep("expect", [](const json& a, DriverContext& ctx) -> std::string {
        if (!a.is_object() || !a.contains("path")) return "\"expect\" needs a \"path\"";
        engine::GameObject* o = ctx.findObject(a["path"]);
        if (!o) return "expect: no object " + text(a["path"]);
        // Has to outlive v below, which points into it.
        json d = engine::StateDump::dumpObject(*o);
        if (a.contains("active")) {
            if (!a["active"].is_boolean()) return "expect: \"active\" must be true or false";
            bool want = a["active"].get<bool>();
            // Takes the parents into account: an object switched on under an inactive parent is
            // not active here. The message tells the state found, not the one wanted.
            if (o->activeInHierarchy() != want)
                return "expect: " + o->path() + " is " + (want ? "not active" : "active") + " in hierarchy";
        }
        if (a.contains("field")) {
            if (!a["field"].is_string()) return "expect: \"field\" must be a text";
            std::string err;
            const json* v = fieldOf(d, a["field"].get<std::string>(), err);
            if (!v) return "expect: " + o->path() + ": " + err;
            if (a.contains("equals") && !valuesEqual(*v, a["equals"]))
                return "expect: " + o->path() + " " + a["field"].get<std::string>() + " is " + text(*v) +
                       ", expected " + text(a["equals"]);
        }
        return "";
    });
    registerTapSteps();
    registerUiSteps();
    registerNetSteps();
    registerScreenshotStep();
}

std::string DriverContext::resolveFile(const std::string& name) const {
    fs::path p(name);
    if (p.is_absolute() || scriptDir.empty()) return p.string();
    return (fs::path(scriptDir) / p).string();
}

engine::GameObject* DriverContext::findObject(const json& ref) const {
    if (!ref.is_string()) return nullptr;
    return session.scene().find(ref.get<std::string>());
}

void HeadlessDriver::addStep(const std::string& name, Step step) {
    // A name added twice keeps the later handler.
    steps()[name] = std::move(step);
}

// The session must have started successfully, since scene() dereferences a pointer that start()
// fills. The frame time is taken once, here.
HeadlessDriver::HeadlessDriver(GameSession& session)
    : session_(session), loop_(session.scene(), *this, FrameClock::fixed(session.options().dt)) {}

// There is room for one press, so run a frame before queuing another. The loop may itself run
// frames, which moves the virtual clock on.
void HeadlessDriver::queuePress(engine::Vector2 p) {
    while (loop_.pointerPending()) frame();
    pressQueued_ = true;
    press_ = p;
}

void HeadlessDriver::queueTyping(const std::string& text, bool submit) {
    // Calls before the next frame add up: "ab", then "c" with submit, reach it as "abc" followed
    // by enter.
    typed_ += text;
    submitQueued_ = submitQueued_ || submit;
}

bool HeadlessDriver::poll(FrameLoop& loop) {
    // A queued press is a tap: pressed this frame, released in the next.
    if (pressQueued_) {
        loop.press(press_);
        loop.release(press_);
        pressQueued_ = false;
    }
    loop.type(typed_);
    typed_.clear();
    if (submitQueued_) loop.submit();
    submitQueued_ = false;
    // The virtual clock runs far ahead of the real one; while requests are out, give the network a
    // moment each frame so replies land within a few frames instead of after the whole script.
    auto& http = engine::HttpClient::instance();
    if (http.inFlight() > 0) http.waitForActivity(kNetworkMomentMs);
    // True in every frame: the run ends with its script or frame count, not from here.
    return true;
}

void HeadlessDriver::frame() {
    loop_.frame();
}

void HeadlessDriver::frames(long n) {
    for (long i = 0; i < n; ++i) frame();
}

std::string HeadlessDriver::runSteps(const json& script, const std::string& scriptDir) {
    if (!script.is_array()) return "the script must be a JSON array of steps";
    DriverContext ctx{session_, *this, scriptDir};
    for (size_t i = 0; i < script.size(); ++i) {
        const json& step = script[i];
        if (!step.is_object() || step.size() != 1)
            return "step " + std::to_string(i + 1) + ": a step is an object with one key, got " + text(step);
        const std::string name = step.begin().key();
        const json& arg = step.begin().value();
        auto it = steps().find(name);
        if (it == steps().end()) return "step " + std::to_string(i + 1) + ": unknown step \"" + name + "\"";
        std::string err;
        try {
            err = it->second(arg, ctx);
        } catch (const std::exception& e) {
            // A step reading an argument of a kind it did not check for.
            err = std::string("bad argument: ") + e.what();
        }
        // Steps count from 1. Handlers may call runSteps() again, and the messages then nest, as
        // in "step 3 (include): step 1 (expect): ...".
        if (!err.empty()) return "step " + std::to_string(i + 1) + " (" + name + "): " + err;
    }
    return "";
}

int HeadlessDriver::run() {
    const Options& o = session_.options();
    // A script takes precedence over a frame count, which is then ignored. With neither, the loop
    // below has no exit and quit() is not reached.
    if (o.script.empty()) {
        if (o.frames >= 0)
            frames(o.frames);
        else
            for (;;) frame();  // until the process is stopped
        session_.quit();
        return 0;
    }
    std::ifstream in(o.script);
    if (!in) {
        std::cerr << "error: cannot read the script " << o.script << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    auto script = engine::parseJson(ss.str(), &why, /*allowComments=*/true);
    if (!script) {
        std::cerr << "error: the script " << o.script << " is not valid JSON: " << why << "\n";
        return 1;
    }
    // Names in "tests/a.json" resolve against "tests"; for a bare "a.json" the folder is empty and
    // they stay relative to the working directory.
    std::string err = runSteps(*script, fs::path(o.script).parent_path().string());
    // Runs after a failed script too, so its requests still get their time to go out.
    session_.quit();
    if (!err.empty()) {
        std::cerr << "error: " << err << "\n";
        engine::Log::error("script failed: " + err);
        return 1;
    }
    return 0;
}
