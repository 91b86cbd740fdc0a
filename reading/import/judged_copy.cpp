// The judged copy (judged_copy.h), a row at a time: each row is counted into
// the histogram and added into column sums (loops the compiler vectorises)
// that become a block's averages once its last row is in.
#include "reading/import/judged_copy.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace tessaro::import {
namespace {

// sums[x] += tones[x] for x < count, in stretches of a fixed length that the
// compiler vectorises.
template <typename Sum>
void AddTones(Sum* __restrict sums, const uint8_t* __restrict tones, int32_t count) {
  constexpr int32_t kStretch = 64;
  int32_t x = 0;
  for (; x + kStretch <= count; x += kStretch)
    for (int32_t i = 0; i < kStretch; ++i)
      sums[x + i] = static_cast<Sum>(sums[x + i] + tones[x + i]);
  for (; x < count; ++x) sums[x] = static_cast<Sum>(sums[x] + tones[x]);
}

// out[ox] = the sum of the factor columns of block ox, divided by n as the
// division would (`exact`: by the reciprocal's product). Factor is a
// constant for the small factors of common pictures, so that the block's
// columns are added without a loop.
template <int32_t kFactor, typename Sum>
void Averages(const Sum* columns, int32_t factor, int32_t count, uint32_t n, uint64_t reciprocal,
              bool exact, uint8_t* out) {
  const int32_t f = kFactor > 0 ? kFactor : factor;
  for (int32_t ox = 0; ox < count; ++ox) {
    const Sum* c = columns + static_cast<size_t>(ox) * static_cast<size_t>(f);
    uint32_t sum = 0;
    for (int32_t k = 0; k < f; ++k) sum += c[k];
    out[ox] = static_cast<uint8_t>(exact ? (sum * reciprocal) >> 32 : sum / n);
  }
}

template <typename Sum>
void BlockAverages(const Sum* columns, int32_t factor, int32_t count, uint32_t n,
                   uint64_t reciprocal, bool exact, uint8_t* out) {
  switch (factor) {
    case 2:
      return Averages<2>(columns, factor, count, n, reciprocal, exact, out);
    case 3:
      return Averages<3>(columns, factor, count, n, reciprocal, exact, out);
    case 4:
      return Averages<4>(columns, factor, count, n, reciprocal, exact, out);
    case 5:
      return Averages<5>(columns, factor, count, n, reciprocal, exact, out);
    case 6:
      return Averages<6>(columns, factor, count, n, reciprocal, exact, out);
    case 8:
      return Averages<8>(columns, factor, count, n, reciprocal, exact, out);
    default:
      return Averages<0>(columns, factor, count, n, reciprocal, exact, out);
  }
}

// Pictures of this many pixels and more count their tones in pairs.
constexpr int64_t kPairCountedPixels = int64_t{1} << 22;

}  // namespace

PairCounter::PairCounter() : pairs_(2 * 65536, 0u) {}

void PairCounter::Add(const uint8_t* tones, size_t count) {
  // A bin holds at most every pair of the tones since the last flush.
  if (pending_ + count > (uint64_t{1} << 31)) Flush();
  pending_ += count;
  uint32_t* a = pairs_.data();
  uint32_t* b = a + 65536;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t v;
    std::memcpy(&v, tones + i, sizeof v);
    // The bin of a pair: its first tone in memory as the low byte.
    if constexpr (std::endian::native == std::endian::little) {
      ++a[v & 0xffff];
      ++b[(v >> 16) & 0xffff];
      ++a[(v >> 32) & 0xffff];
      ++b[v >> 48];
    } else {
      for (size_t k = 0; k < 8; k += 2) ++a[tones[i + k] | (tones[i + k + 1] << 8)];
    }
  }
  for (; i < count; ++i) ++tones_[tones[i]];
}

void PairCounter::Flush() {
  for (size_t k = 0; k < pairs_.size(); ++k) {
    const uint32_t n = pairs_[k];
    if (n == 0) continue;
    tones_[k & 0xff] += n;
    tones_[(k >> 8) & 0xff] += n;
    pairs_[k] = 0;
  }
  pending_ = 0;
}

std::array<int64_t, 256> PairCounter::Histogram() {
  Flush();
  return tones_;
}

JudgedCopyMaker::JudgedCopyMaker(int32_t width, int32_t height)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
  int32_t factor =
      std::max<int32_t>(1, (std::max(width_, height_) + kJudgedSide - 1) / kJudgedSide);
  GreyPicture& out = copy_.picture;
  out.width = width_ / factor;
  out.height = height_ / factor;
  if (factor == 1 || out.width < 1 || out.height < 1) {
    factor = 1;
    out.width = width_;
    out.height = height_;
  }
  copy_.factor = factor;
  if (static_cast<int64_t>(width_) * height_ >= kPairCountedPixels) pairs_.emplace();
  out.tone.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  if (factor == 1) return;
  covered_ = out.width * factor;
  // A column's sum over a block's rows is at most factor * 255: it is kept
  // in 16 bits while that fits (twice the columns in one vector operation).
  if (factor * 255 <= std::numeric_limits<uint16_t>::max())
    narrow_.assign(static_cast<size_t>(covered_), 0u);
  else
    wide_.assign(static_cast<size_t>(covered_), 0u);
  const uint32_t n = static_cast<uint32_t>(factor) * static_cast<uint32_t>(factor);
  // sum / n as (sum * reciprocal) >> 32, exact while every sum (at most
  // 255 n) stays below 2^32 / n.
  reciprocal_ = (uint64_t{1} << 32) / n + 1;
  exact_ = uint64_t{255} * n * n < (uint64_t{1} << 32);
}

void JudgedCopyMaker::Add(const uint8_t* row) {
  if (rows_ >= height_) return;
  const int32_t y = rows_++;
  if (pairs_)
    pairs_->Add(row, static_cast<size_t>(width_));
  else
    counter_.Add(row, static_cast<size_t>(width_));
  const int32_t factor = copy_.factor;
  GreyPicture& out = copy_.picture;
  if (factor == 1) {
    std::copy(row, row + width_, out.tone.data() + static_cast<size_t>(y) * width_);
    return;
  }
  if (y >= out.height * factor) return;  // below the last whole block
  if (!narrow_.empty())
    AddTones(narrow_.data(), row, covered_);
  else
    AddTones(wide_.data(), row, covered_);
  if ((y + 1) % factor != 0) return;
  uint8_t* reduced = out.tone.data() + static_cast<size_t>(y / factor) * out.width;
  const uint32_t n = static_cast<uint32_t>(factor) * static_cast<uint32_t>(factor);
  const auto averages = [&](auto& columns) {
    BlockAverages(columns.data(), factor, out.width, n, reciprocal_, exact_, reduced);
    std::fill(columns.begin(), columns.end(), 0u);
  };
  if (!narrow_.empty())
    averages(narrow_);
  else
    averages(wide_);
}

JudgedCopy JudgedCopyMaker::Take() {
  copy_.histogram = pairs_ ? pairs_->Histogram() : counter_.Histogram();
  return std::move(copy_);
}

JudgedCopy MakeJudgedCopy(const GreyPicture& picture) {
  JudgedCopyMaker maker(picture.width, picture.height);
  for (int32_t y = 0; y < picture.height; ++y)
    maker.Add(picture.tone.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width));
  return maker.Take();
}

}  // namespace tessaro::import
