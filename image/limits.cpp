/*
 * Refuses pictures and files over the given limits by throwing LimitError with a message that
 * states both the size and the limit; a normal return means the size is accepted.
 */
#include "image/limits.h"

#include <cstdlib>

namespace tessaro {

void CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits) {
  const int64_t w = std::llabs(width), h = std::llabs(height);
  const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
  if (w > kMaxPictureSide || h > kMaxPictureSide) {
    throw LimitError("picture too large: " + size + ", over the largest side of " +
                     std::to_string(kMaxPictureSide) + " pixels");
  }
  // With both sides already held to kMaxPictureSide, the product is at most 100000 * 100000 =
  // 10000000000, which fits easily in 64 bits.
  if (w * h > limits.maxPixels) {
    throw LimitError("picture too large: " + size + " = " + std::to_string(w * h) +
                     " pixels, over the pixel limit of " + std::to_string(limits.maxPixels) +
                     " (raise it with --max-pixels)");
  }
}

void CheckFileSize(int64_t bytes, const PictureLimits& limits) {
  // A file of exactly MaxFileBytes() passes; by default that is 4 * 300000000 + 1048576 =
  // 1201048576 bytes.
  if (bytes > limits.MaxFileBytes()) {
    throw LimitError("file too large: " + std::to_string(bytes) +
                     " bytes, over the file size limit of " +
                     std::to_string(limits.MaxFileBytes()) + " bytes (raise it with --max-pixels)");
  }
}

}  // namespace tessaro
