#include "image/scan_writer.h"

#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/rounding.h"

namespace tessaro {

namespace {

constexpr int64_t kPixelOffset = 62;  // 14 + 40 + two palette entries

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeScan(int32_t width, int32_t height, double pixelsPerMetre,
                                const ScanRowFiller& fillRow) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  if (width < 1 || height < 1) throw TessaroError("picture has no pixels");
  if (!std::isfinite(pixelsPerMetre) || pixelsPerMetre < 0.0 ||
      pixelsPerMetre > static_cast<double>(kLimit)) {
    throw TessaroError("resolution out of range for a scan's header");
  }
  const int64_t stride = (int64_t{width} + 31) / 32 * 4;
  const int64_t imageSize = stride * height;
  const int64_t fileSize = kPixelOffset + imageSize;
  if (fileSize > kLimit || int64_t{width} * height > kLimit)
    throw TessaroError("picture too large for a scan");
  const auto ppm = static_cast<uint32_t>(RoundHalfEven(pixelsPerMetre));

  std::vector<uint8_t> b(static_cast<size_t>(fileSize), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(fileSize));
  Put32(b, 10, static_cast<uint32_t>(kPixelOffset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));  // positive: bottom row first
  Put16(b, 26, 1);
  Put16(b, 28, 1);
  Put32(b, 34, static_cast<uint32_t>(imageSize));
  Put32(b, 38, ppm);
  Put32(b, 42, ppm);
  Put32(b, 46, 2);
  Put32(b, 50, 2);
  Put32(b, 54, 0x00000000);  // black
  Put32(b, 58, 0x00FFFFFF);  // white: blue, green, red 255, reserved 0

  std::vector<uint8_t> white(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    std::fill(white.begin(), white.end(), uint8_t{0});
    fillRow(y, white.data());
    uint8_t* row = b.data() + kPixelOffset + (int64_t{height} - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      if (white[x] != 0) row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return b;
}

}  // namespace tessaro
