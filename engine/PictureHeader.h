// PictureHeader — what a picture file says about itself before it is decoded.
//
// For: reading a PNG's or JPEG's format and pixel size from its header alone (libspng,
// libjpeg), and refusing a picture larger than the game can show before any pixel
// buffer is made. A file of a few bytes can claim 65535×65535 pixels (16 GB decoded);
// without this check the decoder would try to allocate it.
// Not for: decoding (Image in Texture.h decodes what passes here).
// Threading: any thread. Units: pixels and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class PictureFormat { png, jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::png;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The largest picture Image decodes. The defaults are twice the largest picture the
// game ships (1136×640 and 1024×768 points; at 2× 2272×1280 and 2048×1536, some 3.1
// million pixels) with room to spare: at most 4096 pixels a side, 8,388,608 pixels
// (32 MiB as RGBA) and a 32 MiB file.
struct PictureLimits {
  uint32_t maxSide = 4096;                    // pixels, width or height
  uint64_t maxPixels = uint64_t{1} << 23;     // width × height
  size_t maxFileBytes = size_t{32} << 20;     // the file as stored
  // These limits, raised to hold a picture of width × height (a capture of a view).
  PictureLimits atLeast(uint32_t width, uint32_t height) const;
};

// Reads the header of the PNG or JPEG in `bytes`. False with the reason in `error`
// when it is neither or its header is broken. Not in a build without a picture decoder
// (Texture.h: the browser's).
bool readPictureHeader(std::string_view bytes, PictureHeader& out, std::string& error);

// True when a picture of this header fits the limits; else false with the reason
// ("20000×20000 pixels, more than the 4096 a side the game shows").
bool fitsLimits(const PictureHeader& header, const PictureLimits& limits, std::string& error);

}  // namespace engine
