// Png — encodes RGBA pixels as PNG files (libspng, fast compression).
//
// Pixels are 8-bit RGBA, rows top first, tightly packed. Files are written atomically
// through FileUtils (temp file, fsync, rename), so a crash or a full disk never leaves
// a half-written picture. Safe on any thread except savePNG (FileUtils is main-thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Returns false with the reason in `error`.
bool encodePNG(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error);
// Encodes and writes; logs and returns false on failure (the old file stays whole).
bool savePNG(const std::string& path, const uint8_t* rgba, int width, int height);

}  // namespace engine
