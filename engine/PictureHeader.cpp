/*
 * Identifies a picture by its leading bytes, lets the matching library parse just the header, and
 * measures the claimed size against limits. readPictureHeader() picks the PNG or JPEG reader; a
 * caller then hands the filled header to fitsLimits(), with limits that atLeast() may have raised.
 * Nothing is shared between calls: each reader creates and releases its own library state. Without
 * picture codecs, only the limit arithmetic is built.
 */
#include "engine/PictureHeader.h"

#ifndef TWINDAY_NO_PICTURE_CODECS
#include <spng.h>

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#endif

namespace engine {
#ifndef TWINDAY_NO_PICTURE_CODECS
namespace {

// substr() clamps to the length available, so input shorter than the magic compares unequal
// instead of being read past its end.
bool startsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

bool readPngHeader(std::string_view bytes, PictureHeader& out, std::string& error) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) {
    error = "out of memory";
    return false;
  }
  spng_ihdr ihdr{};
  int status = spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  if (status == 0) status = spng_get_ihdr(ctx, &ihdr);  // reads the signature and IHDR only
  // Freed before the status is checked, so both outcomes release it; `ihdr` is a local copy and
  // stays usable.
  spng_ctx_free(ctx);
  if (status != 0) {
    error = std::string("broken PNG header: ") + spng_strerror(status);
    return false;
  }
  out = {PictureFormat::png, ihdr.width, ihdr.height};
  return true;
}

// libjpeg reports errors through a callback that must not return.
struct JpegErrors {
  // Must stay the first member: jpegFailed() casts libjpeg's pointer to it back to the whole
  // JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

void jpegFailed(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->escape, 1);
}

void jpegQuiet(j_common_ptr) {}  // warnings of a header read are not the player's business

bool readJpegHeader(std::string_view bytes, PictureHeader& out, std::string& error) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFailed;
  errors.manager.output_message = jpegQuiet;
  // Set before jpeg_create_decompress(), which can itself fail; `info` starts zeroed, so
  // destroying it is harmless even then.
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    error = std::string("broken JPEG header: ") + errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  // libjpeg reads straight from `bytes` without copying, so they must outlive `info`.
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);  // the markers up to the first scan, no pixels
  out = {PictureFormat::jpeg, info.image_width, info.image_height};
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool readPictureHeader(std::string_view bytes, PictureHeader& out, std::string& error) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return readPngHeader(bytes, out, error);
  if (startsWith(bytes, "\xff\xd8\xff")) return readJpegHeader(bytes, out, error);
  error = bytes.empty() ? "the file is empty" : "not a PNG or JPEG picture";
  return false;
}
#endif

// Limits only grow. From the defaults, 8192×2048 gives maxSide 8192 and twice the pixels
// (16,777,216), so maxFileBytes doubles to 64 MiB; that ratio needs the old maxPixels, hence the
// order.
PictureLimits PictureLimits::atLeast(uint32_t width, uint32_t height) const {
  PictureLimits raised = *this;
  uint64_t pixels = uint64_t{width} * height;
  if (width > raised.maxSide) raised.maxSide = width;
  if (height > raised.maxSide) raised.maxSide = height;
  if (pixels > raised.maxPixels) {
    raised.maxFileBytes = static_cast<size_t>(raised.maxFileBytes * (double(pixels) / double(raised.maxPixels)));
    raised.maxPixels = pixels;
  }
  return raised;
}

bool fitsLimits(const PictureHeader& header, const PictureLimits& limits, std::string& error) {
  std::string size = std::to_string(header.width) + "x" + std::to_string(header.height) + " pixels";
  if (header.width == 0 || header.height == 0) {
    error = size + ", an empty picture";
    return false;
  }
  if (header.width > limits.maxSide || header.height > limits.maxSide) {
    error = size + ", more than the " + std::to_string(limits.maxSide) + " a side the game shows";
    return false;
  }
  // Widened first, since 65536×65536 would wrap to 0 in 32 bits. 4096×4096 passes the default side
  // check but fails here.
  if (uint64_t{header.width} * header.height > limits.maxPixels) {
    error = size + ", more than the " + std::to_string(limits.maxPixels) + " pixels the game shows";
    return false;
  }
  return true;
}

}  // namespace engine
