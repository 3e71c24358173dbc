/*
 * Checks the stored device id, the language taken from the locale, the vibration shake, and the
 * checking and opening of store links. Nearly all of it rests on process-wide state: the data
 * directory, environment variables, the log capture, the clock and the headless flag. Small guard
 * objects and fixtures therefore set that state and put it back when a test ends. Links are first
 * judged as plain text by checkLink, then sent through openURL in a headless run, and last handed
 * to startOpener, which finds a script placed first on PATH.
 */
#include "platform/sdk/device/Device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A folder for one test, emptied when made and deleted with the object. The counter in its name
// keeps two of them apart within one process, as the tests with two data directories need.
class Scratch {
  public:
    Scratch() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("branchbirds-device-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        // The error_code overload reports a failed removal instead of throwing, since an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A file that does not exist reads as an empty string, the same as an empty file.
    std::string read(const std::string& name) const {
        std::ifstream in(path / name);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
    fs::path path;
};

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
  public:
    void set(const char* name, const char* value) {
        // Only the first set() of a name records the old value. Without this check a second call
        // would save the test's own value and the destructor would restore that one.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // nullopt stands for a variable that was not set, which is kept apart from one set to
            // empty text, so the destructor knows when to unset.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Captures the log for as long as the object lives. The captured text is shared by the process, so
// it is cleared first and has() cannot match a message from an earlier test.
struct LogCapture {
    LogCapture() {
        Log::setCapture(true);
        Log::clearCaptured();
    }
    ~LogCapture() { Log::setCapture(false); }
    bool has(const std::string& s) const { return Log::captured().find(s) != std::string::npos; }
};

// The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant.
// Upper case does not match.
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

class DeviceId : public ::testing::Test {
  protected:
    void SetUp() override { saved = Config::dataDir(); }
    void TearDown() override { Config::setDataDir(saved); }
    std::string saved;
};

TEST_F(DeviceId, IsARandomUuidKeptInTheDataDirectory) {
    Scratch a, b;
    Config::setDataDir(a.path.string());
    std::string id = Device::uniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    EXPECT_EQ(a.read("device_id"), id + "\n");
    EXPECT_EQ(Device::uniqueIdentifier(), id);

    // The id belongs to the data directory, not to the process: a new folder must give a new id,
    // and going back to the first must give the first id again.
    Config::setDataDir(b.path.string());
    std::string other = Device::uniqueIdentifier();
    EXPECT_TRUE(std::regex_match(other, kUuidV4)) << other;
    EXPECT_NE(other, id) << "each install gets its own id";

    Config::setDataDir(a.path.string());
    EXPECT_EQ(Device::uniqueIdentifier(), id) << "read back from the file";
}

TEST_F(DeviceId, TakesAStoredIdAndSetsADamagedFileAside) {
    Scratch stored, damaged;
    // A stored id is taken in upper case and with its line end, and is returned in lower case
    // without it.
    stored.write("device_id", "0F8FAD5B-D9CB-469F-A165-70867728950E\n");
    Config::setDataDir(stored.path.string());
    EXPECT_EQ(Device::uniqueIdentifier(), "0f8fad5b-d9cb-469f-a165-70867728950e");

    // The damaged text must survive under device_id.corrupt while a new id takes its place in
    // device_id.
    damaged.write("device_id", "not an id");
    Config::setDataDir(damaged.path.string());
    LogCapture log;
    std::string id = Device::uniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    EXPECT_EQ(damaged.read("device_id.corrupt"), "not an id");
    EXPECT_EQ(damaged.read("device_id"), id + "\n");
    EXPECT_TRUE(log.has("holds no device id; kept as")) << Log::captured();
}

TEST_F(DeviceId, WithoutADataDirectoryLastsForTheRun) {
    // With no folder to keep it in, the id still has the usual form, and the log tells that it
    // will not outlast the run.
    Config::setDataDir("");
    LogCapture log;
    EXPECT_TRUE(std::regex_match(Device::uniqueIdentifier(), kUuidV4));
    EXPECT_TRUE(log.has("the device id lasts for this run only"));
}

TEST(DeviceLanguage, LocalesMapToEnglishNames) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The language is the part before '_', '-', '.' or '@', in either case, and may have three
    // letters as in fil_PH. C, POSIX, empty text and unknown codes such as xx all give English.
    const Case cases[] = {
        {"en_US.UTF-8", "English"},    {"de_DE.UTF-8", "German"},  {"fr_CA", "French"},
        {"pt_BR.UTF-8", "Portuguese"}, {"zh_TW.UTF-8", "Chinese"}, {"nb_NO", "Norwegian"},
        {"sr_RS@latin", "Serbian"},    {"ja", "Japanese"},         {"TR_tr", "Turkish"},
        {"fil_PH", "Filipino"},        {"es-419", "Spanish"},      {"C", "English"},
        {"POSIX", "English"},          {"C.UTF-8", "English"},     {"", "English"},
        {"xx_YY", "English"},
    };
    for (auto& c : cases) EXPECT_EQ(Device::languageOfLocale(c.locale), c.language) << c.locale;
}

TEST(DeviceLanguage, LcAllWinsOverLcMessagesOverLang) {
    EnvGuard env;
    // All three variables are unset first, so the locale of the machine running the tests cannot
    // decide the outcome.
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", nullptr);
    EXPECT_EQ(Device::systemLanguage(), "English");
    env.set("LANG", "it_IT.UTF-8");
    EXPECT_EQ(Device::systemLanguage(), "Italian");
    env.set("LC_MESSAGES", "pl_PL.UTF-8");
    EXPECT_EQ(Device::systemLanguage(), "Polish");
    env.set("LC_ALL", "ko_KR.UTF-8");
    EXPECT_EQ(Device::systemLanguage(), "Korean");
    // LC_MESSAGES still holds pl_PL here, so passing over the empty LC_ALL leads back to Polish.
    env.set("LC_ALL", "");
    EXPECT_EQ(Device::systemLanguage(), "Polish") << "an empty variable counts as unset";
}

TEST(DevicePlatform, IsLinux) {
    EXPECT_EQ(Device::platformName(), "Linux");
}

TEST(DeviceVibration, IsLoggedAndShakesOnlyTheDesktopView) {
    LogCapture log;
    Application::isHeadless = true;
    Time::unscaledTime = 10;
    Device::vibrate();
    EXPECT_TRUE(log.has("device: vibrate"));
    // This is 0.05 seconds after the vibration, a moment at which the desktop view would still be
    // shaking.
    Time::unscaledTime = 10.05f;
    EXPECT_EQ(Device::viewShake().magnitude(), 0) << "headless frames never move";

    Application::isHeadless = false;
    Time::unscaledTime = 10;
    Device::vibrate();
    float peak = 0;
    // The 25 samples run from 0 to 0.24 seconds after the vibration. The peak is taken over all of
    // them because a single sample may fall where the offset is small.
    for (int i = 0; i < 25; ++i) {
        Time::unscaledTime = 10 + 0.01f * float(i);
        peak = std::max(peak, Device::viewShake().magnitude());
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_LE(peak, 8.0f);
    Time::unscaledTime = 10.3f;
    EXPECT_EQ(Device::viewShake().magnitude(), 0) << "the shake dies down";
    // The flag and the clock are globals, so later tests would otherwise see a desktop run at 10.3
    // seconds.
    Application::isHeadless = true;
    Time::unscaledTime = 0;
}

TEST(StoreLink, OnlyWellFormedHttpAndHttpsLinksPass) {
    struct Case {
        const char* url;
        const char* refusal;  // "" when accepted
    };
    // Each refused link breaks one rule: port 99999 is past the highest port, 65535, and brackets
    // pass around an IPv6 host but not in a path.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example.game", ""},
        {"http://example.com", ""},
        {"HTTPS://EXAMPLE.COM/", ""},
        {"https://example.com:8443/a/b?c=d&e=%20f#top", ""},
        {"https://[::1]:8080/", ""},
        {"https://x/$(id);a'b", ""},  // no shell ever sees it, so these are only characters
        {"", "the link is empty"},
        {"file:///etc/passwd", "only http and https links are opened, not file:"},
        {"javascript:alert(1)", "only http and https links are opened, not javascript:"},
        {"https://x; rm -rf", "spaces"},
        {" https://example.com", "spaces"},
        {"https://example.com/\n", "control"},
        {"https://ex\xc3\xa4mple.com", "non-ASCII"},
        {"https://example.com/\"><script>", "'\"' is not allowed"},
        {"https://x/`id`", "'`' is not allowed"},
        {"https:example.com", "no host"},
        {"https://", "no host"},
        {"https://:80/", "no host"},
        {"https://user@/", "no host"},
        {"-https://example.com", "no scheme"},
        {"//example.com", "no scheme"},
        {"example.com", "no scheme"},
        {"https://example.com:99999/", "a broken port"},
        {"https://example.com:8x/", "a broken port"},
        {"https://example.com:/", "a broken port"},
        {"https://[::1/", "a broken IPv6 host"},
        {"https://example.com/%zz", "a broken %-escape"},
        {"https://example.com/a[1]", "brackets outside the host"},
    };
    for (auto& c : cases) {
        std::string why = Device::checkLink(c.url);
        // The two outcomes need separate checks: searching for an empty refusal succeeds in any
        // text, so an accepted link would pass even if checkLink gave a reason.
        if (!*c.refusal)
            EXPECT_EQ(why, "") << c.url;
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.url << ": \"" << why << "\"";
    }
}

TEST(StoreLink, HeadlessRunsLogAndRefusalsAreErrors) {
    Application::isHeadless = true;
    LogCapture log;
    EXPECT_TRUE(Device::openURL("https://example.com/game"));
    EXPECT_TRUE(log.has("openURL: https://example.com/game (headless: not opened)"));
    // The line break in the link is logged as '?', so a refused link stays within one log line.
    EXPECT_FALSE(Device::openURL("file:///etc/passwd\nforged line"));
    EXPECT_TRUE(log.has("openURL: refused \"file:///etc/passwd?forged line\": the link holds spaces"))
        << Log::captured();
}

// The script's folder comes first on PATH, so it is found before a real xdg-open. The members are
// destroyed in reverse order: env restores PATH before bin deletes the folder.
class Opener : public ::testing::Test {
  protected:
    // A stand-in xdg-open that writes how many arguments it got and the first one.
    void SetUp() override {
        fs::path script = bin.path / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$OPENER_OUT\"\n";
        // Without the execute permission the script could not be started as a program.
        fs::permissions(script, fs::perms::owner_all);
        env.set("PATH", (bin.path.string() + ":" + std::getenv("PATH")).c_str());
        env.set("OPENER_OUT", (bin.path / "out.txt").c_str());
    }
    Scratch bin;
    EnvGuard env;
};

TEST_F(Opener, GetsTheLinkAsItsOneArgumentWithoutAShell) {
    // Through a shell this would run "touch pwned".
    std::string url = "https://x/;touch$IFS'pwned';a=$(id)&c=d";
    // The link has to pass the check first, so the test covers text that startOpener can really be
    // given.
    ASSERT_EQ(Device::checkLink(url), "");
    pid_t pid = Device::startOpener(url);
    ASSERT_GT(pid, 0);
    int status = 0;
    // Waiting for the child makes sure out.txt is complete before it is read, and leaves no zombie
    // process.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The 1 is the argument count. The link follows it unchanged, with $IFS and $(id) still as
    // written.
    EXPECT_EQ(bin.read("out.txt"), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(bin.path / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(Opener, AMissingOpenerIsALoggedFailure) {
    Scratch empty;
    // PATH now holds nothing but an empty folder. SetUp had already saved the real value, so this
    // second set() does not disturb what gets restored.
    env.set("PATH", empty.path.c_str());
    LogCapture log;
    // A program that cannot be found shows up as -1 from the call itself, not as a child process
    // that fails later.
    EXPECT_EQ(Device::startOpener("https://example.com"), -1);
    EXPECT_TRUE(log.has("openURL: xdg-open could not be started")) << Log::captured();
}
