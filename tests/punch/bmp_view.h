// Test helper: reads back the header fields of a 1-bit BMP made by the punch
// straight from its bytes (little-endian), and its pixels as the reader's
// scan decodes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/trace.h"
#include "image/scan.h"

namespace tessaro::testing {

// Each byte is widened to 32 bits before its shift, so a high byte never reaches a sign bit. An
// offset past the end throws out_of_range through at().
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}
inline uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8;
}

// The size fields come straight from the bytes, while the pixels are decoded by Scan. The
// constructor throws if the bytes are too few or the header is refused, so a finished view has
// pixels to ask for.
struct BmpView {
  explicit BmpView(std::vector<uint8_t> b) : bytes(std::move(b)) {
    offset = U32(bytes, 10);
    width = static_cast<int32_t>(U32(bytes, 18));
    height = static_cast<int32_t>(U32(bytes, 22));
    stride = ((width + 31) / 32) * 4;
    // Checked before the scan sees the bytes, so a truncated file gets its own message.
    if (bytes.size() < offset + static_cast<size_t>(stride) * height)
      throw std::runtime_error("short BMP");
    const Trace quiet;
    Scan scan(quiet);
    scan.LoadScanBytes(bytes);
    if (!scan.CheckScanHeader()) throw std::runtime_error("not a proper BMP");
    pixels = scan.Pixels();
  }
  bool White(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
      throw std::out_of_range("pixel outside the picture");
    // The bitmap marks black pixels, hence the negation.
    return !pixels.Pixel(x, y);
  }
  // Visits every pixel through White, bounds check included.
  int64_t CountWhite() const {
    int64_t n = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) n += White(x, y) ? 1 : 0;
    return n;
  }

  std::vector<uint8_t> bytes;
  Bitmap pixels;
  uint32_t offset = 0;
  int32_t width = 0, height = 0, stride = 0;
};

// Binary mode keeps line ends and all other bytes as they are on disk.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Converting char to uint8_t restores byte values above 127 even where char is signed.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace tessaro::testing
