/*
 * Compresses RGBA pixels into PNG bytes in memory with libspng and, for callers that want a file,
 * passes those bytes to FileUtils for an atomic write. The encoder only fills its error string;
 * the saving wrapper does the logging.
 */
#include "engine/Png.h"

#include <spng.h>

#include <cstdlib>
#include <string_view>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

bool encodePNG(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error) {
  if (!rgba || width <= 0 || height <= 0) {
    error = "no pixels to encode";
    return false;
  }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  if (!ctx) {
    error = "out of memory";
    return false;
  }
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  // Level 1 with no row filtering: captures are big and must be quick to write.
  spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int rc = spng_set_ihdr(ctx, &ihdr);
  // Widened before multiplying, so the product is not computed in int; 1136×640 gives 2,908,160
  // bytes. libspng refuses a length that does not match the header set above.
  size_t size = static_cast<size_t>(width) * height * 4;
  if (rc == 0) rc = spng_encode_image(ctx, rgba, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (rc != 0) {
    error = spng_strerror(rc);
    spng_ctx_free(ctx);
    return false;
  }
  size_t length = 0;
  // The caller owns this malloc'ed buffer, so it outlives the context and goes back through
  // std::free after the copy. On failure it is null and rc holds the reason.
  void* buffer = spng_get_png_buffer(ctx, &length, &rc);
  spng_ctx_free(ctx);
  if (!buffer) {
    error = spng_strerror(rc);
    return false;
  }
  auto* bytes = static_cast<uint8_t*>(buffer);
  out.assign(bytes, bytes + length);
  std::free(buffer);
  return true;
}

bool savePNG(const std::string& path, const uint8_t* rgba, int width, int height) {
  std::vector<uint8_t> png;
  std::string error;
  if (!encodePNG(rgba, width, height, png, error)) {
    log("PNG: cannot encode %s: %s", path.c_str(), error.c_str());
    return false;
  }
  return FileUtils::getInstance().writeFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace engine
