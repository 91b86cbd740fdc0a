/*
 * Turns pixels into the bytes of a one-bit BMP whose header meets the conditions Scan checks. The
 * header builder makes all the size and resolution checks, and both encoders call it before they
 * allocate anything. The callback encoder packs its rows into a Bitmap and passes that to the
 * bitmap encoder, so bit inversion and bottom-up order are handled in one place.
 */
#include "image/scan_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/rounding.h"

namespace tessaro {

namespace {

using Header = std::array<uint8_t, kScanPixelOffset>;

// Low byte first, whatever the byte order of the machine.
void Put16(Header& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Header& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes per stored row: the row's bits padded to whole 32-bit words.
int64_t StrideOf(int32_t width) { return (int64_t{width} + 31) / 32 * 4; }

}  // namespace

Header ScanFileHeader(int32_t width, int32_t height, double pixelsPerMetre) {
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  if (width < 1 || height < 1) throw TessaroError("picture has no pixels");
  // Tested before the conversion to an integer below, which is undefined for NaN or a value out of
  // range.
  if (!std::isfinite(pixelsPerMetre) || pixelsPerMetre < 0.0 ||
      pixelsPerMetre > static_cast<double>(kLimit)) {
    throw TessaroError("resolution out of range for a scan's header");
  }
  const int64_t imageSize = StrideOf(width) * height;
  const int64_t fileSize = kScanPixelOffset + imageSize;
  // Both limits are needed: at width 1 a row takes 4 bytes, so 600 million rows pass the pixel
  // count but not the file size.
  if (fileSize > kLimit || int64_t{width} * height > kLimit)
    throw TessaroError("picture too large for a scan");
  const auto ppm = static_cast<uint32_t>(RoundHalfEven(pixelsPerMetre));

  // Fields not set below stay 0, among them compression, which Scan requires to be 0.
  Header b{};
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(fileSize));
  Put32(b, 10, static_cast<uint32_t>(kScanPixelOffset));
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
  return b;
}

std::vector<uint8_t> EncodeScanBytes(const Bitmap& pixels, double pixelsPerMetre) {
  const int32_t width = pixels.Width(), height = pixels.Height();
  const Header header = ScanFileHeader(width, height, pixelsPerMetre);
  const auto stride = static_cast<size_t>(StrideOf(width));
  std::vector<uint8_t> b(static_cast<size_t>(kScanPixelOffset) + stride * height, 0);
  std::copy(header.begin(), header.end(), b.begin());
  const uint64_t lastMask = pixels.LastWordMask();
  for (int32_t y = 0; y < height; ++y) {
    const std::span<const uint64_t> row = pixels.Row(y);
    uint8_t* out = b.data() + kScanPixelOffset + static_cast<size_t>(height - 1 - y) * stride;
    // The file's bit 1 is white: the words inverted, their padding kept 0.
    for (size_t i = 0; i < row.size(); ++i) {
      // For width 10 an all-white row gives the bytes FF C0 00 00.
      const uint64_t white = ~row[i] & (i + 1 == row.size() ? lastMask : ~uint64_t{0});
      const size_t first = i * 8;
      // The stride may end halfway through the last word: width 10 has a stride of 4, so only the
      // word's upper 4 bytes are written.
      const size_t n = std::min<size_t>(8, stride - first);
      for (size_t k = 0; k < n; ++k) out[first + k] = static_cast<uint8_t>(white >> (56 - 8 * k));
    }
  }
  return b;
}

std::vector<uint8_t> EncodeScan(int32_t width, int32_t height, double pixelsPerMetre,
                                const ScanRowFiller& fillRow) {
  // Must precede the allocations, where a negative width would convert to a huge size.
  ScanFileHeader(width, height, pixelsPerMetre);  // refuses what no scan can be
  Bitmap pixels(width, height);
  std::vector<uint8_t> white(static_cast<size_t>(width));
  for (int32_t y = 0; y < height; ++y) {
    // Cleared for each row, so a pixel the callback leaves untouched is black rather than a
    // leftover of the row before.
    std::fill(white.begin(), white.end(), uint8_t{0});
    fillRow(y, white.data());
    const std::span<uint64_t> row = pixels.MutableRow(y);
    for (int32_t x = 0; x < width; ++x) {
      if (white[static_cast<size_t>(x)] == 0) row[static_cast<size_t>(x) / 64] |= PixelBit(x);
    }
  }
  return EncodeScanBytes(pixels, pixelsPerMetre);
}

}  // namespace tessaro
