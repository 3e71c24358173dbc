#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/KeyValueStore.h"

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

TEST(Format, NumbersAndTexts) {
    struct Case {
        std::string got, want;
    };
    Case cases[] = {
        {fmt::N0(int64_t(0)), "0"},
        {fmt::N0(int64_t(1234567)), "1,234,567"},
        {fmt::N0(int64_t(-1000)), "-1,000"},
        {fmt::N0(999.5), "1,000"},
        {fmt::F2(3.14159), "3.14"},
        {fmt::F2(2.0), "2.00"},
        {fmt::MinutesSeconds(0), "00:00"},
        {fmt::MinutesSeconds(65), "01:05"},
        {fmt::MinutesSeconds(3605), "00:05"},  // hours are not shown
        {fmt::General(1.5f), "1.5"},
        {fmt::General(0.1f), "0.1"},
        {fmt::General(1234567.0f), "1234567"},
        {fmt::General(12345678.0f), "1.234568E+07"},
        {fmt::General(2.4f * 5), "12"},
        {fmt::Format("{0} minutes ago", {"5"}), "5 minutes ago"},
        {fmt::Format("{1}-{0}-{2}", {"a", "b"}), "b-a-{2}"},
        {fmt::ReplaceAll("VVV pts VVV", "VVV", "10"), "10 pts 10"},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RandomTest, RangeIsExclusiveAndAnEmptyRangeGivesMin) {
    Random::seed(7);
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(2, 5);
        EXPECT_GE(v, 2);
        EXPECT_LT(v, 5);
    }
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
    Random::seed(11);
    int a = Random::Range(0, 1000);
    Random::seed(11);
    EXPECT_EQ(Random::Range(0, 1000), a);
}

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
