// The picture the card seeking judges its candidates on (card_seeking.h):
// the grey picture reduced by block averages so that its larger side is at
// most kJudgedSide pixels, with the histogram of the whole picture. Both are
// made in one pass over the rows, each row taken as it comes, so that a
// decoder can hand its rows over while they are still in the cache
// (DecodeGrey below); made from a whole picture, they are the same to the bit.
// Pixel coordinates: x right, y down, row 0 at the top; a judged pixel
// (x, y) is the average of the picture's factor x factor block at
// (x factor, y factor), rounded down; columns and rows beyond the last whole
// block are left out of it (not of the histogram).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/limits.h"
#include "reading/import/import.h"

namespace tessaro::import {

// The larger side of the picture the candidates are judged on, pixels.
inline constexpr int32_t kJudgedSide = 1200;

struct JudgedCopy {
  GreyPicture picture;  // the reduced picture (the picture itself when factor is 1)
  int32_t factor = 1;   // a judged pixel is factor x factor of the picture's
  std::array<int64_t, 256> histogram{};  // of the whole picture
};

// A histogram of tones counted a stretch at a time, as ToneCounter counts
// it, for large pictures: tones are counted in pairs of neighbours, one
// increment for two tones (65536 bins, in two tables taken in turn), and
// the pairs' counts are split into tones at the end.
class PairCounter {
 public:
  PairCounter();
  void Add(const uint8_t* tones, size_t count);
  // The histogram of every tone added so far.
  std::array<int64_t, 256> Histogram();

 private:
  void Flush();
  std::vector<uint32_t> pairs_;          // two tables of 65536 bins
  std::array<int64_t, 256> tones_{};     // what was flushed, and single tones
  uint64_t pending_ = 0;                 // tones counted in pairs_ since the last flush
};

// Takes a width x height picture's rows in order, top first.
class JudgedCopyMaker {
 public:
  JudgedCopyMaker(int32_t width, int32_t height);
  // The next row's width tones.
  void Add(const uint8_t* row);
  // Every row was added.
  bool Complete() const { return rows_ == height_; }
  // The copy, once complete; the maker is spent.
  JudgedCopy Take();

 private:
  int32_t width_, height_;
  int32_t rows_ = 0;
  JudgedCopy copy_;
  // One of the two, by the picture's size (the pairs' tables cost their
  // clearing and splitting, worth it from a few million tones).
  ToneCounter counter_;
  std::optional<PairCounter> pairs_;
  int32_t covered_ = 0;  // columns inside whole blocks
  // A column's sum over the block's rows so far, in one of the two.
  std::vector<uint16_t> narrow_;
  std::vector<uint32_t> wide_;
  uint64_t reciprocal_ = 0;
  bool exact_ = false;
};

// The copy of a whole picture.
JudgedCopy MakeJudgedCopy(const GreyPicture& picture);

// DecodeGrey (import.h) that also makes the judged copy of the picture from
// its rows as the decoder gives them, when the decoder gives rows (PNG and
// JPEG); judged is left empty otherwise.
GreyPicture DecodeGrey(const std::vector<uint8_t>& fileBytes, int32_t page,
                       const PictureLimits& limits, std::optional<JudgedCopy>& judged);

}  // namespace tessaro::import
