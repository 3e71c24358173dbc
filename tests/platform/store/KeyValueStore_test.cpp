#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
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
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp."), std::string::npos);
}

TEST(Store, ACorruptFileIsKeptAsideAndReported) {
    fs::path dir = freshDir("corrupt");
    std::ofstream(dir / "prefs.json") << "{\"activeLevel\": {\"type\": \"int\", \"value\": 9";
    Log::setCapture(true);
    Log::clearCaptured();
    KeyValueStore s;
    EXPECT_FALSE(s.open(dir.string()));
    EXPECT_EQ(s.GetInt("activeLevel", 0), 0);
    EXPECT_NE(Log::captured().find("could not be read"), std::string::npos);
    Log::setCapture(false);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST(Store, ConcurrentSaversNeverLeaveABrokenFile) {
    fs::path dir = freshDir("concurrent");
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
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
