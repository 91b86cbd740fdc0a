// The proper two-colour scan in memory: 14-byte file header, 40-byte info
// header, palette black then white (bit 1 = white), rows bottom-up padded to
// whole 32-bit words, the leftmost pixel in the most significant bit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/errors.h"
#include "numerics/rounding.h"
#include "tools/import/import.h"

namespace tessaro::import {
namespace {

// 14 + 40 bytes of headers and two palette entries of 4 bytes each.
constexpr int64_t kPixelOffset = 62;

// Low byte first, as the format wants; bits above the lower 16 are dropped.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first: 0x00FFFFFF is stored as FF FF FF 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Takes one byte per pixel, nonzero for white, with the top row first. The resolution is in pixels
// per millimetre, and mirrored swaps left and right only. Unusable input throws before the output
// is allocated.
std::vector<uint8_t> EncodeScan(const BinaryPicture& picture, double resolution, bool mirrored) {
  const int32_t w = picture.width, h = picture.height;
  if (w < 1 || h < 1 || picture.white.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    throw TessaroError("picture has no pixels or the wrong number of them");
  }
  const double perMetre = resolution * 1000.0;
  // NaN and infinity are refused first. Zero is allowed, and the upper limit keeps the later
  // conversion to an integer in range.
  if (!std::isfinite(perMetre) || perMetre < 0.0 ||
      perMetre > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    throw TessaroError("resolution out of range for a scan's header");
  }
  // Rounds up to whole 32-bit words: 32 pixels take 4 bytes, 33 take 8. The 64-bit width keeps the
  // addition from overflowing.
  const int64_t stride = (int64_t{w} + 31) / 32 * 4;
  const int64_t imageSize = stride * h;
  const int64_t fileSize = kPixelOffset + imageSize;
  // Both limits matter. A wide picture reaches the pixel limit first, at about eight pixels a
  // byte, while a picture one pixel wide spends 4 bytes on each row and reaches the file limit
  // first.
  if (fileSize > std::numeric_limits<int32_t>::max() || int64_t{w} * h > std::numeric_limits<int32_t>::max()) {
    throw TessaroError("picture too large for a scan");
  }
  const auto ppm = static_cast<uint32_t>(RoundHalfEven(perMetre));

  // The zeros serve as the header fields not written below, the row padding and the black pixels,
  // so the loop has only white bits to set.
  std::vector<uint8_t> b(static_cast<size_t>(fileSize), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(fileSize));
  Put32(b, 10, static_cast<uint32_t>(kPixelOffset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, 1);
  Put32(b, 34, static_cast<uint32_t>(imageSize));
  Put32(b, 38, ppm);
  Put32(b, 42, ppm);
  Put32(b, 46, 2);
  Put32(b, 50, 2);
  Put32(b, 54, 0x00000000);  // black
  Put32(b, 58, 0x00FFFFFF);  // white

  for (int32_t y = 0; y < h; ++y) {
    // The top row goes last: with h = 3, row 0 starts at 62 + 2 * stride.
    uint8_t* row = b.data() + kPixelOffset + (int64_t{h} - 1 - y) * stride;
    const uint8_t* src = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) {
      // With w = 10 and mirrored, x = 0 reads src[9] and sets 0x80 in byte 0; x = 9 reads src[0]
      // and sets 0x40 in byte 1.
      if (src[mirrored ? w - 1 - x : x] != 0) row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return b;
}

// Unpacks the bits to one byte per pixel, 1 for white and 0 for black. A proper scan without
// pixels throws here, whereas MirrorScan returns it unchanged.
BinaryPicture PictureOfScan(const Scan& scan) {
  if (!scan.IsProper() || scan.ScanWidth < 1 || scan.ScanHeight < 1) {
    throw TessaroError("not a proper scan with pixels");
  }
  BinaryPicture picture;
  picture.width = scan.ScanWidth;
  picture.height = scan.ScanHeight;
  picture.white.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = scan.RowBytes(y);
    uint8_t* out = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    // Pixel 10 is in byte 1, shifted down by 5.
    for (int32_t x = 0; x < picture.width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1u;
  }
  return picture;
}

std::vector<uint8_t> MirrorScan(const Scan& scan) {
  if (!scan.IsProper()) throw TessaroError("not a proper scan");
  // The headers stay as they are, byte for byte; each row's pixels turn
  // round. A picture without rows or columns is its own mirror image.
  std::vector<uint8_t> out = scan.ScanBytes;
  const int32_t w = scan.ScanWidth;
  if (w < 1 || scan.ScanHeight < 1) return out;
  // The bytes that hold pixels, 2 for a width of 10. Padding bytes after them stay as they were in
  // the input.
  const size_t used = (static_cast<size_t>(w) + 7) / 8;
  for (int32_t y = 0; y < scan.ScanHeight; ++y) {
    const uint8_t* row = scan.RowBytes(y);
    // The row's offset in ScanBytes is used again in the copy, so RowBytes must point into
    // ScanBytes. Reading from the scan and writing to the copy keeps turned pixels from being read
    // again.
    uint8_t* mirrored = out.data() + (row - scan.ScanBytes.data());
    // The copy still holds the old pixels and the loop only sets bits, so they have to be cleared
    // first.
    std::fill(mirrored, mirrored + used, uint8_t{0});
    for (int32_t x = 0; x < w; ++x) {
      const int32_t from = w - 1 - x;
      if ((row[from / 8] >> (7 - from % 8)) & 1u) mirrored[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return out;
}

// The result of the header check is not used here: MirrorScan asks IsProper and throws if the scan
// is not proper.
std::vector<uint8_t> MirrorScanBytes(std::vector<uint8_t> scanBytes) {
  NullConsole quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(std::move(scanBytes));
  scan.CheckScanHeader();
  return MirrorScan(scan);
}

// Answers with the header check's result, where MirrorScanBytes would throw.
bool IsProperScan(const std::vector<uint8_t>& bytes) {
  NullConsole quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(bytes);
  return scan.CheckScanHeader();
}

}  // namespace tessaro::import
