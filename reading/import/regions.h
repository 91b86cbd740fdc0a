// White regions of a two-colour picture found by their runs: each row's
// stretches of white pixels are joined to the overlapping (8-connected)
// stretches of the row above, so a region is labelled at the cost of its
// runs, not of its pixels. The card seeking surveys its candidates so
// (card_seeking.h), and the import takes the one card region it measures
// from the full picture's bitmap (RegionAt).
// Pixel coordinates: x right, y down, row 0 at the top; a run is
// [x0, x1) of row y.
#pragma once

#include <cstdint>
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
