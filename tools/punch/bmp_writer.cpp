// The 1-bit BMP that the reader takes: 14-byte file header, 40-byte info
// header, palette black then white (so bit 1 = white), rows bottom-up padded
// to whole 32-bit words, the leftmost pixel in the most significant bit.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "numerics/errors.h"
#include "numerics/rounding.h"
#include "tools/punch/punch.h"

namespace tessaro::punch {
namespace {

constexpr int64_t kPixelOffset = 62;  // 14 + 40 + 2 palette entries

// Writes the low byte first; the caller must leave room for two bytes at the offset.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Turns coverage values, top row first, into a complete file in memory. The size and resolution
// are checked before the output is allocated, and a failed check throws TessaroError.
std::vector<uint8_t> EncodeBmp(const CoverageImage& image) {
  // The sides are tested before the product, so a negative side never reaches the unsigned
  // multiplication.
  if (image.width < 1 || image.height < 1 ||
      image.coverage.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
    throw TessaroError("coverage image has no pixels or the wrong number of them");
  }
  // An inch is 0.0254 m, so 300 dpi becomes 11811 pixels per metre after rounding. Zero passes;
  // NaN and infinity do not.
  if (!std::isfinite(image.dpi) || image.dpi < 0.0 ||
      image.dpi / 0.0254 > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    throw TessaroError("resolution out of range for a bitmap header");
  }
  // A width of 100 gives 131 / 32 = 4 words, or 16 bytes: 13 with pixels and 3 of padding.
  const int64_t stride = ((int64_t{image.width} + 31) / 32) * 4;
  const int64_t imageSize = stride * image.height;
  const int64_t fileSize = kPixelOffset + imageSize;
  // The sizes are computed in 64 bits, so this comparison sees the true size before it is narrowed
  // for the header.
  if (fileSize > std::numeric_limits<int32_t>::max()) throw TessaroError("bitmap too large for its header");
  const auto pixelsPerMetre = static_cast<uint32_t>(RoundHalfEven(image.dpi / 0.0254));

  // Pixels start out black and padding zero; the loop below adds only the white bits.
  std::vector<uint8_t> b(static_cast<size_t>(fileSize), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(fileSize));
  Put32(b, 6, 0);
  Put32(b, 10, static_cast<uint32_t>(kPixelOffset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(image.width));
  Put32(b, 22, static_cast<uint32_t>(image.height));  // positive: bottom row first
  Put16(b, 26, 1);
  Put16(b, 28, 1);
  Put32(b, 30, 0);
  Put32(b, 34, static_cast<uint32_t>(imageSize));
  Put32(b, 38, pixelsPerMetre);
  Put32(b, 42, pixelsPerMetre);
  Put32(b, 46, 2);
  Put32(b, 50, 2);
  Put32(b, 54, 0x00000000);  // black
  Put32(b, 58, 0x00FFFFFF);  // white: blue, green, red 255, reserved 0

  for (int32_t y = 0; y < image.height; ++y) {
    // Rows are stored from the bottom: y = 0 lands in the last row of the file, and the last y
    // directly after the palette.
    uint8_t* row = b.data() + kPixelOffset + (int64_t{image.height} - 1 - y) * stride;
    const float* cov = image.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    for (int32_t x = 0; x < image.width; ++x) {
      // A coverage of exactly one half counts as white. Pixel 0 of a byte is bit 0x80 and pixel 7
      // is bit 0x01.
      if (cov[x] >= 0.5f) row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return b;
}

// The page's errors in size or resolution surface as the exceptions of EncodeBmp.
std::vector<uint8_t> PunchPage(const PageSpec& page) { return EncodeBmp(RenderCoverage(page)); }

// Replaces a file that already exists. Failure to open or to write throws IoError with the path
// and the system's reason.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw IoError(path, std::strerror(errno));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so the test after it also catches a failure at that
  // point, such as a full disk; the destructor would not report it.
  out.close();
  if (!out) throw IoError(path, std::strerror(errno));
}

}  // namespace tessaro::punch
