// Limits on the pictures Tessaro takes. They are checked from a picture's
// header before anything is decoded or traced, so that a small file that
// declares a huge picture is refused at once instead of exhausting memory or
// time. Sizes are in pixels and bytes.
#pragma once

#include <cstdint>
#include <string>

#include "base/errors.h"

namespace tessaro {

// The longest side a picture may have. An A3 page (297 x 420 mm) at 1200 dpi
// is 14031 x 19843 pixels; 100000 leaves room for long strips of cards side
// by side, and keeps the per-column work of the trace small.
inline constexpr int64_t kMaxPictureSide = 100000;

// The most pixels a picture may have unless a person raises the limit
// (--max-pixels): an A3 page at 1200 dpi has 278 million. The import holds
// several bytes per pixel, so this bounds its memory to a few GB.
inline constexpr int64_t kDefaultMaxPixels = 300000000;

// The most pixels the limit can be raised to: the scan format and the trace
// count pixels in 32 bits.
inline constexpr int64_t kLargestMaxPixels = 2147483647;

// Bytes a file may hold per pixel of the limit: an uncompressed 32-bit
// picture of the largest size. Compressed formats need far less.
inline constexpr int64_t kMaxFileBytesPerPixel = 4;

// Room for headers, palettes and metadata beside the pixels.
inline constexpr int64_t kFileHeaderRoom = 1 << 20;

struct PictureLimits {
  int64_t maxPixels = kDefaultMaxPixels;

  // The largest file: kMaxFileBytesPerPixel bytes per pixel of maxPixels and
  // kFileHeaderRoom.
  int64_t MaxFileBytes() const { return kMaxFileBytesPerPixel * maxPixels + kFileHeaderRoom; }
};

// A picture or file over a limit; what() names the limit.
class LimitError : public TessaroError {
 public:
  using TessaroError::TessaroError;
};

// Throws LimitError when a side is over kMaxPictureSide or the pixel count
// over limits.maxPixels. Negative sizes count by their magnitude (a BMP
// stored top-down states a negative height).
void CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits);

// Throws LimitError when a file of this many bytes is over the limit.
void CheckFileSize(int64_t bytes, const PictureLimits& limits);

}  // namespace tessaro
