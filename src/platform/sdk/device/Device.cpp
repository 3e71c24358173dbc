/*
 * Provides the device id, the language lookup, the vibration shake and the opening of links. The
 * id is read from or created in the data directory and then cached; the language comes from the
 * environment through a fixed table. vibrate() only notes a start time, from which viewShake()
 * works out the offset whenever it is asked. openURL() runs a link through checkLink() before
 * startOpener() launches the external program, and a detached thread collects that program's exit
 * status.
 */
#include "platform/sdk/device/Device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

extern char** environ;

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Checks the 8-4-4-4-12 layout only, in either letter case; the version and variant digits are not
// examined.
bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !isHex(s[i])) return false;
    }
    return true;
}

// From the system's entropy source, not the engine's generator: tests seed that one, and every
// install must get its own id.
std::string newUuid() {
    std::random_device rd;
    uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        // One draw gives 32 bits, so four draws fill the 16 bytes.
        uint32_t r = rd();
        std::memcpy(b + i, &r, 4);
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. For example 0xAB in byte 6 turns into 0x4B, and 0xFF in byte 8 into
    // 0xBF.
    b[6] = uint8_t((b[6] & 0x0f) | 0x40);
    b[8] = uint8_t((b[8] & 0x3f) | 0x80);
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        // Two digits are written per byte, so dashes before bytes 4, 6, 8 and 10 land at text
        // positions 8, 13, 18 and 23, where isUuid() expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

// Writes a sibling ".tmp" file and renames it over the target, so a reader finds the old content
// or the new, never a part. The data is synced before the rename so that the new name does not
// reach the disk ahead of its content.
bool writeAtomically(const fs::path& path, const std::string& text) {
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!f) {
        // When fdopen() fails it does not take over the descriptor, so it is still ours to close.
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
              ::fsync(fileno(f)) == 0;
    // fclose() stands first in the expression so that it runs even after a failed write; its own
    // result counts too, as a late write error can surface there.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) fs::remove(tmp, ec);
    return ok && !ec;
}

std::string loadOrCreateId(const std::string& dir) {
    if (dir.empty()) {
        Log::warning("device: no data directory; the device id lasts for this run only");
        return newUuid();
    }
    fs::path file = fs::path(dir) / "device_id";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        // Reading through the buffer iterators leaves the stream's flags alone, so "in" tells here
        // whether the file could be opened. Trailing white space is already gone, which allows for
        // the newline written after the id.
        if (in && isUuid(text)) {
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
            return text;
        }
        // The damaged file is moved away first, because the write below replaces whatever stands
        // under the original name.
        fs::path aside = file;
        aside += ".corrupt";
        fs::rename(file, aside, ec);
        Log::error("device: " + file.string() + " holds no device id; kept as " + aside.string() +
                   " and a new id made");
    }
    std::string id = newUuid();
    if (!writeAtomically(file, id + "\n"))
        Log::error("device: cannot write " + file.string() + ": " + std::strerror(errno) +
                   "; the device id lasts for this run only");
    return id;
}

struct Languages {
    const char* code;
    const char* name;
};
// Matched exactly against a lower-case code, so codes must be added in lower case. Some languages
// appear under an old and a new code, such as "iw" and "he" for Hebrew, and both give the same
// name.
const Languages kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"az", "Azerbaijani"}, {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"bn", "Bengali"},    {"bs", "Bosnian"},     {"ca", "Catalan"},
    {"cs", "Czech"},      {"cy", "Welsh"},      {"da", "Danish"},      {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},     {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},     {"fil", "Filipino"},
    {"fo", "Faroese"},    {"fr", "French"},     {"ga", "Irish"},       {"gl", "Galician"},
    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},    {"hu", "Hungarian"},
    {"hy", "Armenian"},   {"id", "Indonesian"}, {"in", "Indonesian"},  {"is", "Icelandic"},
    {"it", "Italian"},    {"iw", "Hebrew"},     {"ja", "Japanese"},    {"ka", "Georgian"},
    {"kk", "Kazakh"},     {"ko", "Korean"},     {"lt", "Lithuanian"},  {"lv", "Latvian"},
    {"mk", "Macedonian"}, {"mr", "Marathi"},    {"ms", "Malay"},       {"nb", "Norwegian"},
    {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},   {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},     {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sq", "Albanian"},   {"sr", "Serbian"},     {"sv", "Swedish"},
    {"sw", "Swahili"},    {"ta", "Tamil"},      {"te", "Telugu"},      {"th", "Thai"},
    {"tl", "Tagalog"},    {"tr", "Turkish"},    {"uk", "Ukrainian"},   {"ur", "Urdu"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

// A negative value means that no shake has been started.
double shakeStart = -1;
constexpr double kShakeSeconds = 0.25;
constexpr float kShakePixels = 6;

bool linkChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    // strchr() also finds the terminating zero of its list, so a zero byte has to be ruled out
    // separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

// Leaves out the characters that delimit parts of a link, such as ':', '/', '@' and the brackets.
// It has no test for a zero byte, which strchr() would match; checkLink() has refused control
// characters before it gets here.
bool regNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~!$&'()*+,;=%", c) != nullptr;
}

// Makes a refused link fit for the log: at most 200 bytes, with control characters shown as '?',
// so it cannot break the log line.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

}  // namespace

std::string Device::uniqueIdentifier() {
    static std::mutex mutex;
    static std::string cachedDir, cachedId;
    std::lock_guard lock(mutex);
    const std::string& dir = Config::dataDir();
    // The cache is tied to the directory it was filled from, so a changed data directory loads or
    // creates another id. With no directory the first id made is kept, and the mutex stops two
    // threads from each making one.
    if (cachedId.empty() || dir != cachedDir) {
        cachedId = loadOrCreateId(dir);
        cachedDir = dir;
    }
    return cachedId;
}

std::string Device::languageOfLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        // Only the part before the first separator counts: "pt-BR" gives "pt" and so Portuguese,
        // while "C.UTF-8" gives "c", which is not in the table, and so English.
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (auto& l : kLanguages)
        if (code == l.code) return l.name;
    return "English";
}

std::string Device::systemLanguage() {
    // The first variable that is set and not empty decides, even if its language is unknown:
    // LC_ALL=C with LANG=de_DE gives English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return languageOfLocale(v);
    return "English";
}

std::string Device::platformName() {
    return Application::platform();
}

void Device::vibrate() {
    Log::info("device: vibrate");
    // A second vibration during a shake restarts it at full strength.
    if (!Application::isHeadless) shakeStart = Time::unscaledTime;
}

Vector2 Device::viewShake() {
    if (Application::isHeadless || shakeStart < 0) return {};
    double age = Time::unscaledTime - shakeStart;
    // A negative age means the clock now stands before the recorded start; it counts as no shake.
    if (age < 0 || age >= kShakeSeconds) return {};
    // The strength falls with the square of the time left. At 0.125 s fade is 0.5 and amp is 6 *
    // 0.25 = 1.5 pixels, so x is 1.5 * sin(5.75 pi), about -1.06. The differing frequencies keep
    // the two axes from moving in step.
    double fade = 1 - age / kShakeSeconds;
    float amp = kShakePixels * float(fade * fade);
    return {amp * float(std::sin(age * 2 * M_PI * 23)),
            0.6f * amp * float(std::sin(age * 2 * M_PI * 31 + 1))};
}

// Returns the first reason found, so the order matters: later steps rely on the text being
// printable ASCII with whole %-escapes. Only the form is checked; no name is looked up.
std::string Device::checkLink(std::string_view url) {
    if (url.empty()) return "the link is empty";
    if (url.size() > 2048) return "the link is too long";
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return "the link holds spaces, control or non-ASCII characters";
        if (!linkChar(c)) return std::string("the character '") + c + "' is not allowed in a link";
    }
    for (size_t i = 0; i < url.size(); ++i)
        if (url[i] == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return "a broken %-escape";

    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "the link has no scheme";
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        bool ok =
            std::isalpha(static_cast<unsigned char>(c)) ||
            (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return "the link has no scheme";
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme != "http" && scheme != "https")
        return "only http and https links are opened, not " + scheme + ":";
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "the link has no host";
    rest.remove_prefix(2);
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (tail.find_first_of("[]") != std::string_view::npos) return "brackets outside the host";
    // The last '@' ends the user name, so what follows it is the real host: "a@b@host" leads to
    // "host".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        if (authority.substr(0, at).find_first_of("[]") != std::string_view::npos)
            return "a broken user name";
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority, port;
    bool hasPort = false;
    // An IPv6 address holds colons itself, so its brackets must be handled before a port is looked
    // for. "[::1]:8080" gives host "::1" and port "8080". Only the characters inside are checked,
    // not the shape of the address.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return "a broken IPv6 host";
        host = authority.substr(1, close - 1);
        for (char c : host)
            if (!isHex(c) && c != ':' && c != '.') return "a broken IPv6 host";
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') return "a broken IPv6 host";
        hasPort = !after.empty();
        if (hasPort) port = after.substr(1);
    } else {
        // Splitting at the first colon sends any further one into the port, where the digit test
        // refuses it, as with "host:80:90".
        size_t c = authority.find(':');
        hasPort = c != std::string_view::npos;
        if (hasPort) {
            host = authority.substr(0, c);
            port = authority.substr(c + 1);
        }
        for (char ch : host)
            if (!regNameChar(ch)) return "a broken host name";
    }
    if (host.empty()) return "the link has no host";
    if (hasPort) {
        // The limit of five digits also keeps std::stoi() from overflowing. A colon with nothing
        // after it is refused, and 65535 is the highest port accepted.
        bool digits = !port.empty() && port.size() <= 5;
        for (char c : port) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits || std::stoi(std::string(port)) > 65535) return "a broken port";
    }
    return "";
}

pid_t Device::startOpener(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets /dev/null as its standard input, so it cannot read from the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawnp() returns the error number itself, which is why the message is made from err
    // and not errno.
    int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::error(std::string("openURL: xdg-open could not be started: ") + std::strerror(err));
        return -1;
    }
    return pid;
}

bool Device::openURL(const std::string& url) {
    // The check comes before the headless branch, so headless runs refuse the same links as a
    // windowed game.
    if (std::string why = checkLink(url); !why.empty()) {
        Log::error("openURL: refused \"" + printable(url) + "\": " + why);
        return false;
    }
    if (Application::isHeadless) {
        Log::info("openURL: " + url + " (headless: not opened)");
        return true;
    }
    Log::info("openURL: " + url);
    pid_t pid = startOpener(url);
    if (pid < 0) return false;
    // Reaped on the side so the game never waits for the browser.
    std::thread([pid] {
        // A signal can interrupt the wait, so EINTR tries again. If waiting fails otherwise,
        // status is still 0, which reads as a normal exit and logs nothing.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            Log::warning("openURL: xdg-open exited with status " + std::to_string(WEXITSTATUS(status)));
    }).detach();
    return true;
}

}  // namespace engine
