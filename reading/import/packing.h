// A row of tones packed into a bitmap row's words (image/bitmap.h: 1 black,
// the leftmost pixel in a word's top bit) by a test of each tone. The test
// is applied to 64 tones at a time into a small array of 0 or 1 bytes, a loop
// the compiler vectorises, and each 8 of them are gathered into a byte with
// one multiplication; where SSE2 is (every x86-64), PackRowThreshold compares
// 16 tones with one instruction and gathers their results with another. The
// binarization of a large picture costs a fraction of its decoding.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bits of a word in the reverse order.
inline uint64_t ReverseBits(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
  return __builtin_bswap64(v);
}

// PackRow with black where tone <= t, or where tone > t when blackAbove.
// With SSE2, 16 tones are compared in one instruction and their results
// gathered as 16 bits in another (first pixel lowest, so reversed).
inline void PackRowThreshold(const uint8_t* src, int32_t width, uint64_t* row, uint8_t t,
                             bool blackAbove) {
  constexpr int32_t kBits = Bitmap::kWordBits;
  int32_t x0 = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(static_cast<char>(t));
  for (; x0 + kBits <= width; x0 += kBits) {
    uint64_t atMost = 0;  // bit i: tone x0 + i is at most t
    for (int32_t c = 0; c < kBits / 16; ++c) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x0 + 16 * c));
      const __m128i le = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
      atMost |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(le))) << (16 * c);
    }
    row[x0 / kBits] = ReverseBits(blackAbove ? ~atMost : atMost);
  }
#endif
  if (x0 >= width) return;
  const int32_t rest = width - x0;
  if (blackAbove)
    PackRow(src + x0, rest, row + x0 / kBits, [t](uint8_t tone) -> bool { return tone > t; });
  else
    PackRow(src + x0, rest, row + x0 / kBits, [t](uint8_t tone) -> bool { return tone <= t; });
}

}  // namespace tessaro::import
