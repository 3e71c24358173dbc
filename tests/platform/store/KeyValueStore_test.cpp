/*
 * Checks that saved values survive a reopen and that damage to the save costs as little as
 * possible. Most tests write prefs.json through one store, or by hand in a broken form, and then
 * open a new store on the same folder, so the values seen come from disk and not from memory. A
 * false return from open() reports damage but still leaves a usable store, holding the entries
 * that could be read. The rest cover threads saving together, leftover temp files and file
 * permissions.
 */
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The same name gives the same path within a process, so the folder is wiped on each call. The
// loop over bad entries relies on this to start each case without files from the one before.
fs::path freshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("bb-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(Store, DefaultsTypesAndAtomicSaveSurviveReopen) {
    fs::path dir = freshDir("store");
    {
        // This store ends with its block, before the next one opens the folder, so the second can
        // know the values only from the file.
        KeyValueStore s;
        ASSERT_TRUE(s.open(dir.string()));
        EXPECT_EQ(s.GetInt("activeLevel", 0), 0);
        EXPECT_EQ(s.GetString("userName", ""), "");
        s.SetInt("activeLevel", 4);
        s.SetFloat("volume", 0.25f);
        s.SetString("userName", "Robin \"the\" Bird");
        ASSERT_TRUE(s.Save());
    }
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.string()));
    EXPECT_EQ(s.GetInt("activeLevel", 0), 4);
    EXPECT_FLOAT_EQ(s.GetFloat("volume", 1), 0.25f);
    EXPECT_EQ(s.GetString("userName", ""), "Robin \"the\" Bird");
    EXPECT_EQ(s.GetInt("userName", -1), -1);  // wrong kind reads as the default
    // A save goes through a temp file with .tmp. in its name, and none may remain once it has
    // succeeded.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp."), std::string::npos);
}

TEST(Store, ACorruptFileIsKeptAsideAndReported) {
    fs::path dir = freshDir("corrupt");
    // The text stops in the middle of an entry, so it is not JSON at all and no value can be
    // recovered. Reads then give their defaults.
    std::ofstream(dir / "prefs.json") << "{\"activeLevel\": {\"type\": \"int\", \"value\": 9";
    Log::setCapture(true);
    Log::clearCaptured();
    KeyValueStore s;
    EXPECT_FALSE(s.open(dir.string()));
    EXPECT_EQ(s.GetInt("activeLevel", 0), 0);
    EXPECT_NE(Log::captured().find("could not be read"), std::string::npos);
    Log::setCapture(false);
    int aside = 0;
    // The name of the copy has a suffix that varies, so files are counted by prefix. Exactly one
    // shows that the damaged text was kept, and kept once.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST(Store, ConcurrentSaversNeverLeaveABrokenFile) {
    fs::path dir = freshDir("concurrent");
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            // Each thread has a store of its own, so the threads meet only at the files in the
            // shared folder, as separate processes would. The final check asks that the file can
            // be read, not that all four writers' keys are in it.
            KeyValueStore s;
            s.open(dir.string());
            for (int i = 0; i < 25; ++i) {
                s.SetInt("writer" + std::to_string(w), i);
                s.Save();
            }
        });
    for (auto& t : writers) t.join();
    KeyValueStore s;
    EXPECT_TRUE(s.open(dir.string()));
}

namespace {
int filesStartingWith(const fs::path& dir, const std::string& prefix) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}
// The value goes in as raw JSON, so text must bring its own quotes: "\"Robin\"" becomes "value":
// "Robin". This also lets a case put in a value that does not fit its type.
std::string entry(const std::string& type, const std::string& value) {
    return R"({"type": ")" + type + R"(", "value": )" + value + "}";
}
}  // namespace

TEST(Store, AnUnreadableEntryLosesOnlyItselfAndIsReported) {
    struct Case {
        const char* what;
        std::string bad;
    };
    // Here the file as a whole is valid JSON and one entry is wrong. The int limits are 2147483647
    // and -2147483648, so two cases miss by one; 4294967296 would turn into 0 if merely cut to 32
    // bits. 1e39 is past the largest float, about 3.4e38.
    Case cases[] = {
        {"int past 32 bits", entry("int", "2147483648")},
        {"int of 2^32", entry("int", "4294967296")},
        {"int of 10^20", entry("int", "100000000000000000000")},
        {"int below 32 bits", entry("int", "-2147483649")},
        {"int that is text", entry("int", "\"3\"")},
        {"int with a fraction", entry("int", "3.5")},
        {"int written as a huge float", entry("int", "3e9")},
        {"float past single precision", entry("float", "1e39")},
        {"float that is null", entry("float", "null")},
        {"text that is a number", entry("string", "5")},
        {"type that is a number", R"({"type": 1, "value": 1})"},
        {"unknown type", entry("bool", "true")},
        {"no value", R"({"type": "int"})"},
        {"not an entry", "7"},
    };
    int tried = 0, kept = 0;
    for (auto& c : cases) {
        fs::path dir = freshDir("entry");
        // The bad entry sits between two good ones, so a reader that gave up at the first problem
        // would lose userName.
        std::ofstream(dir / "prefs.json")
            << "{\"activeLevel\": " << entry("int", "12") << ", \"bad\": " << c.bad
            << ", \"userName\": " << entry("string", "\"Robin\"") << "}";
        Log::setCapture(true);
        Log::clearCaptured();
        {
            KeyValueStore s;
            // False means that something was lost, not that the store is empty: the entries around
            // the bad one are there right away.
            EXPECT_FALSE(s.open(dir.string())) << c.what;
            EXPECT_FALSE(s.HasKey("bad")) << c.what;
            EXPECT_EQ(s.GetInt("activeLevel"), 12) << c.what;
            EXPECT_EQ(s.GetString("userName"), "Robin") << c.what;
            EXPECT_NE(Log::captured().find("\"bad\""), std::string::npos)
                << c.what << ": " << Log::captured();
        }
        Log::setCapture(false);
        EXPECT_EQ(filesStartingWith(dir, "prefs.json.corrupt-"), 1) << c.what;
        // The readable entries were saved back: the next start is clean and keeps them.
        KeyValueStore again;
        EXPECT_TRUE(again.open(dir.string())) << c.what;
        ++tried;
        // Counts the cases in which both good entries also survived the second open; the check
        // after the loop wants that for each case tried.
        if (again.GetInt("activeLevel") == 12 && again.GetString("userName") == "Robin") ++kept;
    }
    EXPECT_EQ(kept, tried);
    std::printf("save entries: %d unreadable kinds tried, the other entries kept in %d\n", tried, kept);
}

TEST(Store, AFloatThatIsNotFiniteIsNeverWritten) {
    fs::path dir = freshDir("float");
    {
        KeyValueStore s;
        ASSERT_TRUE(s.open(dir.string()));
        s.SetInt("activeLevel", 7);
        s.SetFloat("volume", 0.5f);
        float big = 1e38f;
        // 1e38 times 10 is past the largest float and becomes infinity. JSON has no form for
        // infinity or NaN, so the store turns the value away at the setter: volume keeps its 0.5
        // and pitch is never created.
        s.SetFloat("volume", big * 10);  // infinity
        s.SetFloat("pitch", std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ(s.GetFloat("volume"), 0.5f);
        EXPECT_FALSE(s.HasKey("pitch"));
        ASSERT_TRUE(s.Save());
    }
    KeyValueStore s;
    EXPECT_TRUE(s.open(dir.string()));
    EXPECT_EQ(s.GetInt("activeLevel"), 7);
    EXPECT_FLOAT_EQ(s.GetFloat("volume"), 0.5f);
}

TEST(Store, TextThatIsNotUtf8NeverStopsTheSave) {
    fs::path dir = freshDir("utf8");
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.string()));
    s.SetInt("activeLevel", 5);
    // The bytes ff and fe occur nowhere in valid UTF-8, which JSON text requires. The test asks
    // that the save goes through and the other entry survives, and leaves open what the name reads
    // as afterwards.
    s.SetString("userName", "\xff\xfe");
    ASSERT_TRUE(s.Save());
    KeyValueStore again;
    EXPECT_TRUE(again.open(dir.string()));
    EXPECT_EQ(again.GetInt("activeLevel"), 5);
}

TEST(Store, StaleTempFilesOfOursAreRemovedAtOpenOthersStay) {
    fs::path dir = freshDir("stale");
    // A temp file counts as the store's own only when its name is prefs.json.tmp. followed by
    // digits and nothing else. An empty ending, or one like 12x, is left alone.
    for (const char* name : {"prefs.json.tmp.123", "prefs.json.tmp.99999", "prefs.json.tmp.7"})
        std::ofstream(dir / name) << "{";
    for (const char* name : {"prefs.json.tmp.", "prefs.json.tmp.12x", "other.tmp.5", "notes.txt"})
        std::ofstream(dir / name) << "mine";
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.string()));
    EXPECT_EQ(filesStartingWith(dir, "prefs.json.tmp."), 2);  // the two that are not ours by name
    for (const char* name : {"prefs.json.tmp.", "prefs.json.tmp.12x", "other.tmp.5", "notes.txt"})
        EXPECT_TRUE(fs::exists(dir / name)) << name;
}

TEST(Store, TheDataFolderAndItsFilesAreThePlayersOnly) {
    fs::path parent = freshDir("private");
    // This folder does not exist yet, so open() has to create it and its permissions are the
    // store's doing, not those of freshDir().
    fs::path dir = parent / "branchbirds";
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.string()));
    s.SetString("userID", "u-1");
    ASSERT_TRUE(s.Save());
    // The mask keeps the nine read, write and execute bits and drops special ones such as setgid,
    // which a parent folder can pass on. What remains must be 0700 for the folder and 0600 for its
    // files, the lock file included.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const char* name : {"prefs.json", "prefs.json.lock"})
        EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << name;
}
