#include "shape/lattice_moments.h"

#include <cmath>

#include "base/errors.h"

namespace tessaro {

namespace {

using Wide = LatticeSums::Wide;

constexpr Wide kWidest = static_cast<Wide>(~static_cast<unsigned __int128>(0) >> 1);

// a * b - c * d, false when a product or the difference leaves 128 bits.
bool ProductsDiffer(Wide a, Wide b, Wide c, Wide d, Wide& out) {
  Wide ab = 0, cd = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(c, d, &cd)) return false;
  return !__builtin_sub_overflow(ab, cd, &out);
}

// (x, y) doubled, when on the lattice and within the range taken.
bool Doubled(RealPoint p, int64_t& x, int64_t& y) {
  const double dx = 2.0 * p.x, dy = 2.0 * p.y;
  constexpr auto kLargest = static_cast<double>(LatticeSums::kLargest);
  if (!(std::abs(dx) <= kLargest && std::abs(dy) <= kLargest)) return false;  // NaN too
  x = static_cast<int64_t>(dx);
  y = static_cast<int64_t>(dy);
  return static_cast<double>(x) == dx && static_cast<double>(y) == dy;
}

}  // namespace

// With, over the edges in doubled coordinates (dy = y1 - y0),
//   S0 = sum of dy (x0 + x1)                         = 2 * area,
//   Sx = sum of dy (x0^2 + x0 x1 + x1^2)             = 6 * integral of x,
//   Sy = sum of dy (2 x0 y0 + x0 y1 + x1 y0 + 2 x1 y1) = 6 * integral of y,
//   Sxx = sum of dy (x0 + x1)(x0^2 + x1^2)           = 12 * integral of x^2,
//   Syy = sum of dy ((3 x0 + x1) y0^2 + 2 (x0 + x1) y0 y1 + (x0 + 3 x1) y1^2)
//                                                    = 12 * integral of y^2,
//   Sxy = sum of dy (y0 (3 x0^2 + 2 x0 x1 + x1^2) + y1 (x0^2 + 2 x0 x1 + 3 x1^2))
//                                                    = 24 * integral of x y,
// the fields in pixels (half the doubled units) are
//   Area = S0 / 8, Centroid.x = Sx / (6 S0),
//   MomentXX = Sxx / (24 S0) - Centroid.x^2 = (3 S0 Sxx - 2 Sx^2) / (72 S0^2),
//   MomentXY = (3 S0 Sxy - 4 Sx Sy) / (144 S0^2),
// the numerators exact. An outline running clockwise on the screen (y down)
// has a positive Area, as with Contour's sums.
bool LatticeSums::Fill(ShapeMoments& block) const {
  if (s0_ == 0) throw NumericError("Contour area is 0 or not finite: its moments are undefined");
  Wide nxx = 0, nyy = 0, nxy = 0, s0s0 = 0;
  if (!ProductsDiffer(3 * s0_, sxx_, 2 * sx_, sx_, nxx) ||
      !ProductsDiffer(3 * s0_, syy_, 2 * sy_, sy_, nyy) ||
      !ProductsDiffer(3 * s0_, sxy_, 4 * sx_, sy_, nxy) || __builtin_mul_overflow(s0_, s0_, &s0s0) ||
      s0s0 > kWidest / 144) {
    return false;
  }
  const auto s0 = static_cast<double>(s0_);
  block.Area = s0 / 8.0;
  block.Centroid = {static_cast<double>(sx_) / (6.0 * s0), static_cast<double>(sy_) / (6.0 * s0)};
  block.MomentXX = static_cast<double>(nxx) / static_cast<double>(72 * s0s0);
  block.MomentYY = static_cast<double>(nyy) / static_cast<double>(72 * s0s0);
  block.MomentXY = static_cast<double>(nxy) / static_cast<double>(144 * s0s0);
  PrincipalAxes(block);
  return true;
}

bool LatticeAreaMoments(const Jordan& polygon, ShapeMoments& block) {
  const size_t n = polygon.size();
  if (n == 0) return false;
  LatticeSums sums;
  int64_t x0 = 0, y0 = 0;
  if (!Doubled(polygon[n - 1], x0, y0)) return false;
  for (const RealPoint& p : polygon) {
    int64_t x1 = 0, y1 = 0;
    if (!Doubled(p, x1, y1)) return false;
    sums.AddEdge(x0, y0, x1, y1);
    x0 = x1;
    y0 = y1;
  }
  return sums.Fill(block);
}

}  // namespace tessaro
