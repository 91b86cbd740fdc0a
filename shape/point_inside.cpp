#include "shape/point_inside.h"

#include <cmath>
#include <numbers>

#include "base/sort.h"

namespace tessaro {

namespace {

// Half pixels up to this far from the origin keep every difference, product
// and cross product of the test exact in a double (2 * 2^23 squared and
// doubled stays below 2^53 quarter pixels).
constexpr double kExactReach = 8388608.0;  // 2^23

bool IsExactHalf(double v) { return std::abs(v) <= kExactReach && std::floor(2.0 * v) == 2.0 * v; }

// The rounding of PointInContour's sum, per edge: each angle is off by far
// less than this (a few units in the last place of angles at most pi, and
// of the half-angle form's bisector, whose length stays above 2 / 2^24 for
// an edge whose line keeps 1.0 from the point), and the running sum of n
// angles of at most pi each by n times pi units in the last place per
// addition. 1e-6 per edge bounds both for any outline of fewer than 2^30
// edges.
constexpr double kRoundingPerEdge = 1e-6;

// The relative band around |cross| = gap within which the square test below
// cannot tell which side the square root test takes.
constexpr double kSquareBand = 1e-9;

}  // namespace

PointInside::PointInside(const Jordan& polygon) : polygon_(polygon) {
  exact_ = true;
  for (const RealPoint& p : polygon_) exact_ = exact_ && IsExactHalf(p.x) && IsExactHalf(p.y);
  margin_ = kRoundingPerEdge * static_cast<double>(polygon_.size() + 1);
}

bool PointInside::SummedAngles(RealPoint t) const {
  double sum = 0.0;
  const size_t n = polygon_.size();
  if (n == 0) return false;
  const RealPoint* start = &polygon_[n - 1];
  for (size_t k = 0; k < n; ++k) {
    const RealPoint p0 = *start, p1 = polygon_[k];
    sum += SweepAngle(RealPoint{p0.x - t.x, p0.y - t.y}, RealPoint{p1.x - t.x, p1.y - t.y});
    start = &polygon_[k];
  }
  return sum / std::numbers::pi > 1.0;
}

bool PointInside::Contains(RealPoint t) const {
  if (!exact_ || !IsExactHalf(t.x) || !IsExactHalf(t.y)) return SummedAngles(t);
  const size_t n = polygon_.size();
  if (n == 0) return false;
  int64_t winding = 0;
  double leftOut = 0.0;  // the angles of the edges whose line passes within 1.0
  const RealPoint* start = &polygon_[n - 1];
  for (size_t k = 0; k < n; ++k) {
    const RealPoint P{start->x - t.x, start->y - t.y};
    const RealPoint Q{polygon_[k].x - t.x, polygon_[k].y - t.y};
    start = &polygon_[k];
    const double cross = P.x * Q.y - Q.x * P.y;  // exact
    // Crossings of the ray from t to the right: upward ones with t on the
    // left of the edge count +1, downward ones with t on the right -1, so
    // that an outline of positive Area winds +1 around its inside.
    if (P.y <= 0.0) {
      if (Q.y > 0.0 && cross > 0.0) ++winding;
    } else if (Q.y <= 0.0 && cross < 0.0) {
      --winding;
    }
    // SweepAngle leaves the edge out when gap > |cross|.
    const double dx = Q.x - P.x, dy = Q.y - P.y;
    const double gap2 = dx * dx + dy * dy;  // exact
    const double cross2 = cross * cross;
    bool out;
    if (gap2 > cross2 * (1.0 + kSquareBand)) {
      out = true;
    } else if (gap2 < cross2 * (1.0 - kSquareBand)) {
      out = false;
    } else {
      out = std::sqrt(gap2) > std::fabs(cross);
    }
    if (!out) continue;
    const double dot = P.x * Q.x + P.y * Q.y;                // exact
    if (cross == 0.0 && dot <= 0.0) return SummedAngles(t);  // t on the edge
    leftOut += std::atan2(cross, dot);
  }
  // Edges that are left out have a positive gap, so t on no other edge: the
  // angles of all edges add up to 2 pi times the winding number exactly.
  const double estimate = 2.0 * std::numbers::pi * static_cast<double>(winding) - leftOut;
  if (estimate > std::numbers::pi + margin_) return true;
  if (estimate < std::numbers::pi - margin_) return false;
  return SummedAngles(t);
}

}  // namespace tessaro
