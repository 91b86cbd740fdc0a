// The imported picture as a bitmap and as a proper two-colour scan file,
// and a proper scan as a picture again.
#include "image/scan_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/errors.h"
#include "reading/import/import.h"

namespace tessaro::import {

namespace {

// The callers index white by y * w + x with no bounds check of their own, so the size must match
// exactly. The product is taken in size_t because two large int32_t sides could overflow.
void CheckPixels(const BinaryPicture& picture) {
  const int32_t w = picture.width, h = picture.height;
  if (w < 1 || h < 1 || picture.white.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    throw TessaroError("picture has no pixels or the wrong number of them");
  }
}

}  // namespace

// The header is built only for the checks made on the way and then dropped. Resolution is in
// pixels per millimetre, the header's in pixels per metre: 12.0 becomes 12000.
void CheckFitsScan(const BinaryPicture& picture, double resolution) {
  CheckPixels(picture);
  ScanFileHeader(picture.width, picture.height, resolution * 1000.0);
}

void CheckFitsScan(const Bitmap& picture, double resolution) {
  if (picture.Empty()) throw TessaroError("picture has no pixels or the wrong number of them");
  ScanFileHeader(picture.Width(), picture.Height(), resolution * 1000.0);
}

// Only black pixels are written, as 1 bits, so the rows must start out all white (0). Mirroring
// reads each source row from its right end: with w = 5, x = 0 takes src[4].
Bitmap BitmapOf(const BinaryPicture& picture, bool mirrored) {
  CheckPixels(picture);
  const int32_t w = picture.width, h = picture.height;
  Bitmap pixels(w, h);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    const std::span<uint64_t> row = pixels.MutableRow(y);
    for (int32_t x = 0; x < w; ++x) {
      if (src[mirrored ? w - 1 - x : x] == 0) row[static_cast<size_t>(x) / 64] |= PixelBit(x);
    }
  }
  return pixels;
}

std::vector<uint8_t> EncodeScan(const BinaryPicture& picture, double resolution, bool mirrored) {
  // Comes first so that a picture the scan file can't hold is refused before its bitmap is
  // allocated.
  CheckFitsScan(picture, resolution);
  const Bitmap pixels = BitmapOf(picture, mirrored);
  return EncodeScanBytes(pixels, resolution * 1000.0);
}

BinaryPicture PictureOfScan(const Scan& scan) {
  if (!scan.IsProper() || scan.ScanWidth < 1 || scan.ScanHeight < 1) {
    throw TessaroError("not a proper scan with pixels");
  }
  return PictureOfBitmap(scan.Pixels());
}

BinaryPicture PictureOfBitmap(const Bitmap& pixels) {
  BinaryPicture picture;
  picture.width = pixels.Width();
  picture.height = pixels.Height();
  picture.white.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  // Each byte of a row's bits (8 pixels, the first in the top bit) spread to
  // 8 bytes of white at once.
  static const std::array<std::array<uint8_t, 8>, 256> spread = [] {
    std::array<std::array<uint8_t, 8>, 256> table{};
    for (size_t b = 0; b < 256; ++b)
      for (size_t i = 0; i < 8; ++i) table[b][i] = ((b >> (7 - i)) & 1) ? 0 : 1;
    // Entry 0x80, for example, is {0, 1, 1, 1, 1, 1, 1, 1}: the top bit is the leftmost pixel, and
    // black.
    return table;
  }();
  const int32_t w = picture.width;
  for (int32_t y = 0; y < picture.height; ++y) {
    uint8_t* out = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    const std::span<const uint64_t> row = pixels.Row(y);
    for (int32_t x = 0; x < w; x += 8) {
      const uint64_t word = row[static_cast<size_t>(x) / Bitmap::kWordBits];
      // As x moves in steps of 8, the byte never straddles two words; x = 8 shifts by 48 and takes
      // the second byte from the top.
      const auto& bytes = spread[(word >> (Bitmap::kWordBits - 8 - x % Bitmap::kWordBits)) & 0xff];
      // The last group may be cut short, or it would run into the next row or past the buffer: w =
      // 13 copies 5 bytes at x = 8.
      std::memcpy(out + x, bytes.data(), static_cast<size_t>(std::min(8, w - x)));
    }
  }
  return picture;
}

std::vector<uint8_t> MirrorScan(const Scan& scan) {
  if (!scan.IsProper()) throw TessaroError("not a proper scan");
  // The scan's resolution is already per metre, so it isn't multiplied by 1000 as in EncodeScan.
  return EncodeScanBytes(scan.Pixels().Mirrored(), scan.PixelsPerMetre());
}

bool IsProperScan(const std::vector<uint8_t>& bytes) { return Scan::IsProperFile(bytes); }

}  // namespace tessaro::import
