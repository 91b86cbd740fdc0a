// Test helper: two-colour pictures and the BMP bytes of them, written the
// way the scanner writes them (bottom row first, most significant bit
// leftmost, bit 0 black, palette black then white).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/scan.h"

namespace tessaro::testing {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> black;  // row-major, row 0 at the top; 1 = black

  bool Black(int32_t x, int32_t y) const { return black[static_cast<size_t>(y) * width + x] != 0; }
  void Set(int32_t x, int32_t y, bool b) { black[static_cast<size_t>(y) * width + x] = b ? 1 : 0; }

  static Picture Filled(int32_t w, int32_t h, bool isBlack) {
    Picture p;
    p.width = w;
    p.height = h;
    p.black.assign(static_cast<size_t>(w) * h, isBlack ? 1 : 0);
    return p;
  }

  // Rows of '#' (black) and '.' (white), top row first.
  static Picture FromText(const std::vector<std::string>& rows) {
    Picture p =
        Filled(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()), false);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) p.Set(x, y, rows[y][x] == '#');
    return p;
  }

  static Picture Random(int32_t w, int32_t h, double blackShare, std::mt19937& rng) {
    Picture p = Filled(w, h, false);
    std::bernoulli_distribution coin(blackShare);
    for (auto& b : p.black) b = coin(rng) ? 1 : 0;
    return p;
  }
};

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutI32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

inline int32_t StrideOf(int32_t width) { return ((width + 31) / 32) * 4; }

// A proper BMP of the picture; gap bytes between palette and pixels.
inline std::vector<uint8_t> EncodeBmp(const Picture& p, int32_t pixelsPerMetre = 11811,
                                      int32_t gap = 0) {
  const int32_t stride = StrideOf(p.width);
  const int32_t offset = 62 + gap;
  std::vector<uint8_t> b(static_cast<size_t>(offset) + static_cast<size_t>(stride) * p.height, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutI32(b, 2, static_cast<int64_t>(b.size()));
  PutI32(b, 10, offset);
  PutI32(b, 14, 40);
  PutI32(b, 18, p.width);
  PutI32(b, 22, p.height);
  PutU16(b, 26, 1);
  PutU16(b, 28, 1);
  PutI32(b, 34, static_cast<int64_t>(stride) * p.height);
  PutI32(b, 38, pixelsPerMetre);
  PutI32(b, 42, pixelsPerMetre);
  PutI32(b, 46, 2);
  PutI32(b, 50, 2);
  PutI32(b, 58, 0xFFFFFF);
  for (int32_t i = 62; i < offset; ++i) b[i] = 0x5A;  // gap filler, never a pixel
  for (int32_t y = 0; y < p.height; ++y) {
    const size_t row = static_cast<size_t>(offset) + static_cast<size_t>(p.height - 1 - y) * stride;
    // Padding bits and bytes of the row read as white on purpose: they are
    // no pixels, and a trace that looked at them would find outlines there.
    for (int32_t i = 0; i < stride; ++i) b[row + i] = 0xFF;
    for (int32_t x = 0; x < p.width; ++x) {
      if (p.Black(x, y)) b[row + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  return b;
}

// Puts bytes into the scan as LoadScanFile would.
inline void SetBytes(Scan& scan, std::vector<uint8_t> bytes) {
  scan.LoadScanBytes(std::move(bytes));
}

}  // namespace tessaro::testing
