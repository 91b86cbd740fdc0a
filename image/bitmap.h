// A two-colour picture in memory, one bit per pixel, the form every part of
// Tessaro reads pixels in (the scan, the trace, the cell decisions, the
// window's picture).
//
// Pixel (x, y): x to the right, y down, (0, 0) top left; rows are stored top
// row first. A bit 1 is a black pixel, 0 a white one. Each row is a whole
// number of 64-bit words, WordsPerRow() = ceil(width / 64): pixel x of a row
// is bit 63 - (x % 64) of word x / 64, the leftmost pixel in the most
// significant bit (the order of a BMP's bytes, so that rows convert word for
// word). The padding bits right of the last pixel are always 0 (white); every
// writer below keeps them so, and whole-word counts rely on it.
//
// Sizes: width and height from 0 up; at most kLargestMaxPixels pixels
// (image/limits.h), the most any scan may hold. Word counts are computed in
// 64 bits. The bitmap owns its words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaro {

class Bitmap {
 public:
  static constexpr int kWordBits = 64;

  Bitmap() = default;
  // All white. TessaroError for a negative side, LimitError for more than
  // kLargestMaxPixels pixels.
  Bitmap(int32_t width, int32_t height);
  // A bitmap whose rows are written by writeRow(y, row) in order, top row
  // first: row holds WordsPerRow() words, all 0 on entry; the padding bits
  // are cleared after it, whatever the writer put there. The same errors as
  // the constructor. Each row is cleared just before it is written, not the
  // whole bitmap in a pass of its own (the decoding of a large scan is bound
  // by its memory traffic).
  template <typename RowWriter>
  static Bitmap Written(int32_t width, int32_t height, RowWriter&& writeRow);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  size_t WordsPerRow() const { return wordsPerRow_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Black pixel? False (white) outside the picture.
  bool Pixel(int32_t x, int32_t y) const;
  // Sets a pixel black or white; a pixel outside the picture is ignored.
  void SetPixel(int32_t x, int32_t y, bool black);

  // Row y's WordsPerRow() words; empty for a row outside the picture.
  std::span<const uint64_t> Row(int32_t y) const;
  // Writable row y. A writer must leave the padding bits 0 (PadMask()).
  std::span<uint64_t> MutableRow(int32_t y);

  // Black pixels of row y among x0 <= x < x1, counted a word at a time; the
  // segment is cut to the picture (nothing outside counts), a row outside
  // has none.
  int64_t BlackCount(int32_t y, int32_t x0, int32_t x1) const;

  // The bits of the last word of a row that hold pixels (all ones when the
  // width is a multiple of 64; 0 for a bitmap without columns).
  uint64_t LastWordMask() const;

  // The picture mirrored left-right: pixel (x, y) becomes (width - 1 - x, y).
  Bitmap Mirrored() const;

  // Bytes of pixel storage held (for memory reports).
  size_t StorageBytes() const { return words_.capacity() * sizeof(uint64_t); }

  friend bool operator==(const Bitmap& a, const Bitmap& b) = default;

 private:
  // Sides checked and set, no words yet.
  static Bitmap Shaped(int32_t width, int32_t height);

  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t wordsPerRow_ = 0;
  std::vector<uint64_t> words_;
};

template <typename RowWriter>
Bitmap Bitmap::Written(int32_t width, int32_t height, RowWriter&& writeRow) {
  Bitmap b = Shaped(width, height);
  if (b.wordsPerRow_ == 0) return b;
  b.words_.reserve(b.wordsPerRow_ * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    const size_t start = b.words_.size();
    b.words_.resize(start + b.wordsPerRow_);  // within the capacity reserved
    uint64_t* row = b.words_.data() + start;
    writeRow(y, row);
    row[b.wordsPerRow_ - 1] &= b.LastWordMask();
  }
  return b;
}

// Bits set in a word. Most words of a scan are all white or all black, and
// without a processor-specific build std::popcount is a library call, so
// those two cases come first.
inline int CountOnes(uint64_t w) {
  if (w == 0) return 0;
  if (w == ~uint64_t{0}) return Bitmap::kWordBits;
  return std::popcount(w);
}

// Inline: the cell decisions count several segments of every row of a cell.
inline int64_t Bitmap::BlackCount(int32_t y, int32_t x0, int32_t x1) const {
  if (y < 0 || y >= height_) return 0;
  if (x0 < 0) x0 = 0;
  if (x1 > width_) x1 = width_;
  if (x0 >= x1) return 0;
  const uint64_t* row = words_.data() + static_cast<size_t>(y) * wordsPerRow_;
  const auto first = static_cast<size_t>(x0) / kWordBits;
  const auto last = static_cast<size_t>(x1 - 1) / kWordBits;
  const uint64_t head = ~uint64_t{0} >> (x0 % kWordBits);
  const uint64_t tail = ~uint64_t{0} << (kWordBits - 1 - (x1 - 1) % kWordBits);
  if (first == last) return CountOnes(row[first] & head & tail);
  int64_t n = CountOnes(row[first] & head) + CountOnes(row[last] & tail);
  for (size_t i = first + 1; i < last; ++i) n += CountOnes(row[i]);
  return n;
}

// The mask of pixel x within its word.
inline constexpr uint64_t PixelBit(int32_t x) {
  return uint64_t{1} << (Bitmap::kWordBits - 1 - x % Bitmap::kWordBits);
}

}  // namespace tessaro
