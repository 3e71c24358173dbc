#pragma once
// Plain log lines to standard error and to the log file in the data directory.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Log {
  public:
    enum class Level { Info, Warning, Error };
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    static void write(Level level, std::string_view line);

    // Size at which the log file is moved to <file>.1 (one old file is kept) and started again.
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

    // Opens (appends to) the log file, readable by the player only; lines before this go to standard
    // error only.
    static bool openFile(const std::string& path);
    static void closeFile();
    static void setEcho(bool toStderr);
    // Recent lines kept in memory, for tests.
    static void setCapture(bool on);
    static std::string captured();
    static void clearCaptured();
};

}  // namespace engine
