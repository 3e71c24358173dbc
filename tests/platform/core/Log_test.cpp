/*
 * Writes real log files into a temporary directory and checks their number, size, last line and
 * permissions after rotation. Each test opens the log, writes, and closes it before reading the
 * files back. The log is reached through static calls, so echo is switched off and on again around
 * the writes.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The process id keeps parallel runs apart, and removing the directory first drops what an earlier
// run with the same id left.
fs::path freshDir() {
    fs::path d = fs::temp_directory_path() / ("bb-log-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Gives an empty string when the file is missing or empty.
std::string lastLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    return last;
}

TEST(Log, TheFileIsRotatedAtTheLimitKeepingOneOldFile) {
    fs::path dir = freshDir();
    fs::path log = dir / "game.log";
    engine::Log::setEcho(false);
    ASSERT_TRUE(engine::Log::openFile(log.string()));
    // Fifty socket payloads of 900 KB each, as a hostile server sends them.
    const std::string payload(900 * 1024, 'x');
    // Counts payload bytes without the text around them: 50 times 921600 is 46080000.
    size_t written = 0;
    for (int i = 0; i < 50; ++i) {
        engine::Log::info("Socket Connected " + std::to_string(i) + " " + payload);
        written += payload.size();
    }
    engine::Log::info("the last line");
    engine::Log::closeFile();
    engine::Log::setEcho(true);

    int files = 0;
    uintmax_t kept = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        ++files;
        kept += fs::file_size(e.path());
        // A file may pass the limit by one message; the 64 bytes leave room for the text around
        // the payload.
        EXPECT_LE(fs::file_size(e.path()), engine::Log::kMaxFileBytes + payload.size() + 64) << e.path();
    }
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(fs::exists(dir / "game.log.1"));
    EXPECT_EQ(lastLine(log), "the last line");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::printf("log: %zu MB logged, %ju MB kept in %d files\n", written >> 20, kept >> 20, files);
    fs::remove_all(dir);
}

TEST(Log, ReopeningAFullFileRotatesItFirst) {
    fs::path dir = freshDir();
    fs::path log = dir / "game.log";
    std::ofstream(log) << std::string(engine::Log::kMaxFileBytes + 10, 'y') << "\n";
    std::ofstream(dir / "game.log.1") << "older\n";
    engine::Log::setEcho(false);
    ASSERT_TRUE(engine::Log::openFile(log.string()));
    engine::Log::info("fresh");
    engine::Log::closeFile();
    engine::Log::setEcho(true);
    EXPECT_EQ(lastLine(log), "fresh");
    // The old file held six bytes, so a size above the limit shows that the full log took its
    // place.
    EXPECT_GT(fs::file_size(dir / "game.log.1"), engine::Log::kMaxFileBytes);
    fs::remove_all(dir);
}

}  // namespace
