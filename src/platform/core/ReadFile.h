#pragma once
#include <string>

namespace engine {

// The whole file as bytes, in one read where its size is known; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace engine
