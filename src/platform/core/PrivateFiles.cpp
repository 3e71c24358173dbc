/*
 * Parents come from std::filesystem with its default mode, but the folder itself is made with
 * mkdir so that it has mode 0700 from the moment it exists.
 */
#include "platform/core/PrivateFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

bool createPrivateDirectory(const std::string& dir, std::error_code& ec) {
    ec.clear();
    fs::path p = fs::path(dir).lexically_normal();
    // "data/" has an empty last part, so its parent path "data" is used instead.
    if (!p.has_filename()) p = p.parent_path();
    if (fs::is_directory(p, ec)) return true;
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path(), ec);
        if (ec) return false;
    }
    // EEXIST is not yet a failure, as something else may have made the folder since the check
    // above; the last line decides whether it is a folder.
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    ec.clear();
    return fs::is_directory(p, ec);
}

}  // namespace engine
