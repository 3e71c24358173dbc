#include "platform/core/ReadFile.h"

#include <filesystem>
#include <fstream>

namespace engine {

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    out.assign(ec ? 0 : size_t(size), '\0');
    in.read(out.data(), std::streamsize(out.size()));
    out.resize(size_t(in.gcount()));
    // A file that grew, or one whose size the system does not know (a pipe), is read on to its end.
    char chunk[16384];
    while (in) {
        in.read(chunk, sizeof chunk);
        out.append(chunk, size_t(in.gcount()));
    }
    return in.eof() && !in.bad();
}

}  // namespace engine
