#pragma once
// Screenshots as PNG files.
#include <cstdint>
#include <string>

// Writes w x h RGBA pixels, rows top first, as a PNG at `path`; "" or what went wrong. Rows are filtered
// and compressed one at a time, so no second copy of the frame is held.
std::string writePng(const std::string& path, int w, int h, const uint8_t* rgba);
