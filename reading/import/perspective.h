// Perspective: a card photographed at a slant is a quadrilateral that is no
// parallelogram, which the reader's affine grid cannot follow. Its four
// edges are fitted to the outer outline of its region, the projective map
// from the card model's rectangle onto them is computed, and the card (with
// a margin of its surroundings) is resampled straight, so that the reader
// gets a card as a flatbed scanner gives it.
// Pixel coordinates: x right, y down, row 0 at the top.
#pragma once

#include <array>
#include <optional>

#include "base/types.h"
#include "reading/import/import.h"

namespace tessaro::import {

// Opposite edges differing in length by more than this fraction make an
// outline no parallelogram (a straight scan keeps them within a pixel or two).
inline constexpr double kParallelogramTolerance = 0.02;
// A photograph at a slant steep enough that one edge is under half its
// opposite leaves too little of the card to read; an outline that skewed is
// a region of another shape and is not straightened.
inline constexpr double kMostSkew = 0.5;
// The corners of a card in the picture lie within it, give or take this
// share of its larger side (a corner cut off by the picture's edge). Fitted
// edges of a region that is no card may meet far outside, and the straight
// picture made from them would be many times the picture's size.
inline constexpr double kCornerSlackShare = 0.05;
// The straight picture (the card and its margin at the resolution of its
// longer long edge) may hold at most this many times the picture's pixels.
inline constexpr double kMostGrowth = 4.0;
// The surroundings kept round the straightened card, millimetres.
inline constexpr double kStraightMarginMm = 10.0;

// The four corners of the white region (the only one in the picture), where
// its fitted edges meet, going round clockwise on the screen, the first edge
// a long one; nothing when the region has no four clear edges. The picture
// may be a window of a larger one (regions.h: one pixel of margin round the
// region, less at the larger picture's edge) whose top left pixel is
// (originX, originY) there: the corners are then in the larger picture's
// pixels, as they would be found in it.
std::optional<std::array<RealPoint, 4>> CardCorners(const BinaryPicture& region,
                                                    int32_t originX = 0, int32_t originY = 0);

// The largest relative difference of opposite edges' lengths.
double Skew(const std::array<RealPoint, 4>& corners);

// Whether the quadrilateral is a card worth straightening in a picture of
// width x height pixels: skewed by more than kParallelogramTolerance, at most
// kMostSkew, its corners within the picture (kCornerSlackShare), the straight
// picture at most kMostGrowth times the picture's size.
bool WorthStraightening(const std::array<RealPoint, 4>& corners, int32_t width, int32_t height);

// The projective map Straighten resamples by: a position in the straight
// picture (pixel (x, y) covers [x, x + 1) x [y, y + 1)) to the position in
// the picture it was taken from, in the same convention, and back.
struct StraightMap {
  std::array<double, 8> h{};  // x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), y likewise
  double margin = 0.0;        // pixels of the straight picture round the card
  RealPoint ToPicture(RealPoint straight) const;
  // nullopt where the map sends nothing there (the horizon of the slant).
  std::optional<RealPoint> ToStraight(RealPoint picture) const;
};

// The map of the card with these corners; nothing when they are degenerate.
std::optional<StraightMap> StraightMapOf(const std::array<RealPoint, 4>& corners);

struct Straightened {
  GreyPicture picture;      // the card straight, kStraightMarginMm round it
  double resolution = 0.0;  // pixels per millimetre of the straight card
};

// The picture resampled (bilinearly) so that the quadrilateral becomes the
// card model's 187 x 83 mm rectangle, at the resolution of its longer long
// edge.
Straightened Straighten(const GreyPicture& picture, const std::array<RealPoint, 4>& corners);

}  // namespace tessaro::import
