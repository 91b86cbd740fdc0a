/*
 * Builds packed one-bit pictures, reads and writes their pixels and rows, and mirrors them. Shaped
 * checks the sides and sets the geometry but stores no words, so the public constructor and
 * Written both start from it and then supply the storage. Pixel access and mirroring find their
 * words through wordsPerRow_, which stays 0 when either side is 0.
 */
#include "image/bitmap.h"

#include <string>

#include "base/errors.h"
#include "image/limits.h"

namespace tessaro {

namespace {

// Bit order of a word reversed: bit 63 becomes bit 0.
uint64_t ReverseBits(uint64_t w) {
  // Swaps neighbouring bits, then pairs, then groups of four, which reverses each byte; the byte
  // swap at the end reverses the order of the bytes.
  w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
  w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
  w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
  return __builtin_bswap64(w);
}

}  // namespace

Bitmap::Bitmap(int32_t width, int32_t height) : Bitmap(Shaped(width, height)) {
  words_.assign(wordsPerRow_ * static_cast<size_t>(height_), 0);
}

Bitmap Bitmap::Shaped(int32_t width, int32_t height) {
  if (width < 0 || height < 0) {
    throw TessaroError("bitmap with a negative side: " + std::to_string(width) + " x " +
                       std::to_string(height));
  }
  // Widening before the multiplication keeps the product of two 32-bit sides from overflowing
  // ahead of the comparison.
  if (int64_t{width} * height > kLargestMaxPixels) {
    throw LimitError("bitmap too large: " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels");
  }
  Bitmap b;
  b.width_ = width;
  b.height_ = height;
  // A bitmap without pixels holds no words, whatever its other side.
  if (width == 0 || height == 0) return b;
  // Rounds up to whole words: a width of 65 gives (65 + 63) / 64 = 2.
  b.wordsPerRow_ = (static_cast<size_t>(width) + kWordBits - 1) / kWordBits;
  return b;
}

bool Bitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  const uint64_t w = words_[static_cast<size_t>(y) * wordsPerRow_ + static_cast<size_t>(x) / 64];
  return (w & PixelBit(x)) != 0;
}

void Bitmap::SetPixel(int32_t x, int32_t y, bool black) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint64_t& w = words_[static_cast<size_t>(y) * wordsPerRow_ + static_cast<size_t>(x) / 64];
  if (black) {
    w |= PixelBit(x);
  } else {
    w &= ~PixelBit(x);
  }
}

std::span<const uint64_t> Bitmap::Row(int32_t y) const {
  if (y < 0 || y >= height_ || wordsPerRow_ == 0) return {};
  return {words_.data() + static_cast<size_t>(y) * wordsPerRow_, wordsPerRow_};
}

std::span<uint64_t> Bitmap::MutableRow(int32_t y) {
  if (y < 0 || y >= height_ || wordsPerRow_ == 0) return {};
  return {words_.data() + static_cast<size_t>(y) * wordsPerRow_, wordsPerRow_};
}

uint64_t Bitmap::LastWordMask() const {
  if (width_ == 0) return 0;
  const int used = width_ % kWordBits;
  // Width 70 uses 6 bits of its last word, so the top 6 are set. A remainder of 0 means a full
  // word, for which the shift formula would give 0.
  return used == 0 ? ~uint64_t{0} : ~(~uint64_t{0} >> used);
}

Bitmap Bitmap::Mirrored() const {
  Bitmap out(width_, height_);
  if (Empty()) return out;
  // Reversing the row's words and each word's bits turns the row round with
  // the padding bits in front; shifting left by their number puts them back
  // at the end.
  const size_t n = wordsPerRow_;
  const auto pad = static_cast<int>(n * kWordBits - static_cast<size_t>(width_));
  for (int32_t y = 0; y < height_; ++y) {
    const std::span<const uint64_t> from = Row(y);
    const std::span<uint64_t> to = out.MutableRow(y);
    for (size_t i = 0; i < n; ++i) to[i] = ReverseBits(from[n - 1 - i]);
    if (pad > 0) {
      for (size_t i = 0; i < n; ++i) {
        // Going upwards, to[i + 1] is still unshifted when its top bits are borrowed; the last
        // word borrows zeros, which keeps the padding white.
        const uint64_t next = i + 1 < n ? to[i + 1] : 0;
        to[i] = (to[i] << pad) | (next >> (kWordBits - pad));
      }
    }
  }
  return out;
}

}  // namespace tessaro
