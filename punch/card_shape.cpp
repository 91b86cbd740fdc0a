#include "punch/card_shape.h"

#include <algorithm>
#include <cmath>

#include "punch/card_geometry.h"

namespace tessaro::punch {
namespace {

// Depth beyond the line that cuts a corner off: a along the top or bottom
// edge, b along the side, measured in the corner's own frame (u, v from the
// corner inwards).
double CutDepth(double u, double v, double a, double b) {
  return (b * u + a * v - a * b) / std::hypot(a, b);
}

}  // namespace

double ShapedOutlineDepth(const CardShape& shape, double x, double y) {
  const double w = kCardWidthIn, h = kCardHeightIn;
  double depth = std::min(std::min(x, w - x), std::min(y, h - y));
  // Corners in their own frames: (u, v) = distances from the two edges.
  struct Corner {
    double u, v;
    bool cut;
  };
  const Corner corners[4] = {
      {x, y, shape.cut == CornerCut::Standard},            // upper left
      {w - x, y, shape.cut == CornerCut::OtherTopCorner},  // upper right
      {x, h - y, false},                                   // lower left
      {w - x, h - y, false},                               // lower right
  };
  for (int c = 0; c < 4; ++c) {
    const Corner& k = corners[c];
    if (k.cut) {
      depth = std::min(depth, CutDepth(k.u, k.v, kCutAlongTopIn, kCutAlongSideIn));
      continue;
    }
    if (c == 3 && shape.cornerMark) {
      depth = std::min(depth, CutDepth(k.u, k.v, kCutAlongTopIn, kCutAlongSideIn));
      continue;
    }
    const double r = shape.cornerRadiusIn;
    if (r > 0.0 && k.u < r && k.v < r) depth = std::min(depth, r - std::hypot(r - k.u, r - k.v));
  }
  return depth;
}

}  // namespace tessaro::punch
