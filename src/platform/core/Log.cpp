#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
std::mutex logMutex;
FILE* logFile = nullptr;
std::string logPath;
size_t logBytes = 0;

// Only the player may read the log (it holds the player's id and the server's replies).
FILE* openPrivate(const std::string& path, size_t& size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat st {};
    size = ::fstat(fd, &st) == 0 ? size_t(st.st_size) : 0;
    FILE* f = ::fdopen(fd, "a");
    if (!f) ::close(fd);
    return f;
}

// Past the limit the log becomes <log>.1 (replacing the one before) and a new one starts.
void rotateIfFull() {
    if (logBytes < Log::kMaxFileBytes) return;
    std::fclose(logFile);
    std::string old = logPath + ".1";
    std::rename(logPath.c_str(), old.c_str());
    logFile = openPrivate(logPath, logBytes);
}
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
        int n = std::fprintf(logFile, "%s%.*s\n", prefix, int(line.size()), line.data());
        // Info lines go out in blocks (and at exit); a warning or an error, with everything before it, at
        // once, so a crash after it cannot lose it.
        if (level != Level::Info) std::fflush(logFile);
        if (n > 0) logBytes += size_t(n);
        rotateIfFull();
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
    logPath = path;
    logFile = openPrivate(path, logBytes);
    if (logFile) rotateIfFull();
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
