// The imported picture as a proper two-colour scan, and a proper scan as a
// picture again.
#include "image/scan_writer.h"

#include <algorithm>

#include "base/errors.h"
#include "reading/import/import.h"

namespace tessaro::import {

std::vector<uint8_t> EncodeScan(const BinaryPicture& picture, double resolution, bool mirrored) {
  const int32_t w = picture.width, h = picture.height;
  if (w < 1 || h < 1 || picture.white.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    throw TessaroError("picture has no pixels or the wrong number of them");
  }
  return tessaro::EncodeScan(w, h, resolution * 1000.0, [&](int32_t y, uint8_t* white) {
    const uint8_t* src = picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) white[x] = src[mirrored ? w - 1 - x : x] != 0;
  });
}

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
    uint8_t* out =
        picture.white.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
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
  const size_t used = (static_cast<size_t>(w) + 7) / 8;
  for (int32_t y = 0; y < scan.ScanHeight; ++y) {
    const uint8_t* row = scan.RowBytes(y);
    uint8_t* mirrored = out.data() + (row - scan.ScanBytes.data());
    std::fill(mirrored, mirrored + used, uint8_t{0});
    for (int32_t x = 0; x < w; ++x) {
      const int32_t from = w - 1 - x;
      if ((row[from / 8] >> (7 - from % 8)) & 1u)
        mirrored[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
  }
  return out;
}

std::vector<uint8_t> MirrorScanBytes(std::vector<uint8_t> scanBytes) {
  NullConsole quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(std::move(scanBytes));
  scan.CheckScanHeader();
  return MirrorScan(scan);
}

bool IsProperScan(const std::vector<uint8_t>& bytes) {
  NullConsole quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(bytes);
  return scan.CheckScanHeader();
}

}  // namespace tessaro::import
