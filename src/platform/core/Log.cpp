#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
std::mutex logMutex;
FILE* logFile = nullptr;
bool echo = true;
bool capture = false;
std::string capturedText;
}  // namespace

void Log::info(std::string_view line) {
    write(Level::Info, line);
}
void Log::warning(std::string_view line) {
    write(Level::Warning, line);
}
void Log::error(std::string_view line) {
    write(Level::Error, line);
}

void Log::write(Level level, std::string_view line) {
    const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
    std::lock_guard lock(logMutex);
    if (echo) std::fprintf(stderr, "%s%.*s\n", prefix, int(line.size()), line.data());
    if (logFile) {
        std::fprintf(logFile, "%s%.*s\n", prefix, int(line.size()), line.data());
        // Info lines go out in blocks (and at exit); a warning or an error, with everything before it, at
        // once, so a crash after it cannot lose it.
        if (level != Level::Info) std::fflush(logFile);
    }
    if (capture) {
        capturedText += prefix;
        capturedText.append(line);
        capturedText += '\n';
    }
}

bool Log::openFile(const std::string& path) {
    std::lock_guard lock(logMutex);
    if (logFile) std::fclose(logFile);
    logFile = std::fopen(path.c_str(), "a");
    return logFile != nullptr;
}

void Log::closeFile() {
    std::lock_guard lock(logMutex);
    if (logFile) std::fclose(logFile);
    logFile = nullptr;
}

void Log::setEcho(bool on) {
    std::lock_guard lock(logMutex);
    echo = on;
}
void Log::setCapture(bool on) {
    std::lock_guard lock(logMutex);
    capture = on;
}
std::string Log::captured() {
    std::lock_guard lock(logMutex);
    return capturedText;
}
void Log::clearCaptured() {
    std::lock_guard lock(logMutex);
    capturedText.clear();
}

}  // namespace engine
