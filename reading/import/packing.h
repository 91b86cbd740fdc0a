// A row of tones packed into a bitmap row's words (image/bitmap.h: 1 black,
// the leftmost pixel in a word's top bit) by a test of each tone. The test
// is applied to 64 tones at a time into a small array of 0 or 1 bytes, a loop
// the compiler vectorises, and each 8 of them are gathered into a byte with
// one multiplication: the binarization of a large picture costs a fraction of
// its decoding.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "image/bitmap.h"

namespace tessaro::import {

// Eight bytes, each 0 or 1, as the bits of one byte, the first in the top bit.
inline uint64_t PackEight(const uint8_t* flags) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v;
    std::memcpy(&v, flags, sizeof v);
    // Byte i (at bit 8 i) lands at bit 63 - i; no two partial products share
    // a bit of the top byte, and none carries into it.
    return (v * 0x8040201008040201ull) >> 56;
  } else {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 1) | flags[i];
    return bits;
  }
}

// Writes the width tones of src into row (WordsPerRow words, all of them):
// a pixel is black where black(tone) is true; padding bits are left 0.
template <typename Black>
void PackRow(const uint8_t* src, int32_t width, uint64_t* row, Black black) {
  constexpr int32_t kBits = Bitmap::kWordBits;
  alignas(kBits) uint8_t flags[kBits];
  for (int32_t x0 = 0; x0 < width; x0 += kBits) {
    const uint8_t* tone = src + x0;
    if (width - x0 >= kBits) {
      for (int32_t i = 0; i < kBits; ++i) flags[i] = black(tone[i]) ? 1 : 0;
    } else {
      const int32_t n = width - x0;
      for (int32_t i = 0; i < kBits; ++i) flags[i] = i < n && black(tone[i]) ? 1 : 0;
    }
    uint64_t word = 0;
    for (int32_t i = 0; i < kBits; i += 8) word = (word << 8) | PackEight(flags + i);
    row[x0 / kBits] = word;
  }
}

}  // namespace tessaro::import
