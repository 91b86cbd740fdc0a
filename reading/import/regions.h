// White regions of a two-colour picture found by their runs: each row's
// stretches of white pixels are joined to the overlapping (8-connected)
// stretches of the row above, so a region is labelled at the cost of its
// runs, not of its pixels. The card seeking surveys its candidates so
// (card_seeking.h), and the import takes the one card region it measures
// from the full picture's bitmap (RegionAt).
// Pixel coordinates: x right, y down, row 0 at the top; a run is
// [x0, x1) of row y.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bitmap.h"
#include "reading/import/import.h"

namespace tessaro::import {

struct Run {
  int32_t y = 0, x0 = 0, x1 = 0;
  friend bool operator==(const Run&, const Run&) = default;
};

// The white runs of a picture, row after row, left to right.
std::vector<Run> WhiteRuns(const BinaryPicture& picture);
std::vector<Run> WhiteRuns(const Bitmap& bitmap);

// Calls visit(x0, x1) for each white run [x0, x1) of row y, left to right,
// found a word at a time.
template <typename Visit>
void ForEachWhiteRun(const Bitmap& bitmap, int32_t y, Visit visit) {
  const int32_t w = bitmap.Width();
  constexpr int32_t kBits = Bitmap::kWordBits;
  const std::span<const uint64_t> row = bitmap.Row(y);
  int32_t open = -1;  // a run open at the end of the previous word, from x0
  for (size_t k = 0; k < row.size(); ++k) {
    const int32_t base = static_cast<int32_t>(k) * kBits;
    // White pixels as 1 bits, leftmost pixel in the top bit; none beyond the width.
    uint64_t white = ~row[k];
    if (base + kBits > w) white &= ~uint64_t{0} << (base + kBits - w);
    int32_t at = 0;  // bits of this word looked at
    while (at < kBits) {
      const uint64_t rest = at == 0 ? white : white << at;
      if (open < 0) {
        if (rest == 0) break;
        at += std::countl_zero(rest);
        open = base + at;
      } else {
        const uint64_t black = ~rest;
        const int32_t length = black == 0 ? kBits - at : std::countl_zero(black);
        if (at + length >= kBits) {
          at = kBits;  // the run goes on into the next word
        } else {
          at += length;
          visit(open, base + at);
          open = -1;
        }
      }
    }
  }
  if (open >= 0) visit(open, w);
}

// The runs grouped into 8-connected regions: label[i] of run i, counted from
// 0 in the order of each region's first run (its first pixel in row order).
struct RunLabels {
  std::vector<int32_t> label;
  int32_t regions = 0;
};
RunLabels LabelRuns(const std::vector<Run>& runs);

// One white region cut out of a picture: the region alone, white, in a
// window of the picture one pixel larger than it on every side (less where
// the picture ends), whose top left pixel is (originX, originY).
struct CardRegion {
  Bitmap window;  // the region white (0), all else black
  int32_t originX = 0, originY = 0;
  double pixels = 0.0;       // the region's white pixels
  double outlineArea = 0.0;  // inside its outer outline: its pixels, holes and all in them
};

// The region of the bitmap's white pixel (x, y); an empty window (no pixels)
// when that pixel is not white. The outline area is the one the contour
// trace of the region alone in the whole picture gives (LargestOutlineArea),
// traced on the window only.
CardRegion RegionAt(const Bitmap& bitmap, int32_t x, int32_t y);

}  // namespace tessaro::import
