#include "shape/point_inside.h"

#include <algorithm>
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

// Edges per run: a card outline of some 300 edges makes about 20 runs, of
// which a point well inside the card meets two or three up close.
constexpr size_t kEdgesPerRun = 16;

// A run is passed over when its bound on the angles of its left-out edges is
// at most this. The bounds of the runs passed over add up and the estimate
// must clear pi by their sum, so their sum stays well below the distance of
// a plainly inside or outside point's estimate (near 2 pi or 0) from pi.
constexpr double kFarRunAngle = 1.0 / 32.0;

// The relative rounding of a run's summed edge lengths (16 correctly
// rounded terms: below 2^-48) and of a bound's division and the bounds' sum
// (fewer than 2^30 runs: below 2^-22); both far below these.
constexpr double kLengthSlack = 1e-12;
constexpr double kBoundSlack = 1e-6;

}  // namespace

PointInside::PointInside(const Jordan& polygon) {
  const size_t n = polygon.size();
  exact_ = true;
  for (const RealPoint& p : polygon) exact_ = exact_ && IsExactHalf(p.x) && IsExactHalf(p.y);
  margin_ = kRoundingPerEdge * static_cast<double>(n + 1);
  if (n == 0) return;
  path_.reserve(n + 1);
  path_.push_back(polygon[n - 1]);
  path_.insert(path_.end(), polygon.begin(), polygon.end());
  for (size_t first = 0; first < n; first += kEdgesPerRun) {
    Run run;
    run.first = first;
    run.end = std::min(n, first + kEdgesPerRun);
    run.lo = run.hi = path_[first];
    double longest2 = 0.0;
    for (size_t k = first; k < run.end; ++k) {
      const RealPoint p = path_[k + 1];
      run.lo = {std::min(run.lo.x, p.x), std::min(run.lo.y, p.y)};
      run.hi = {std::max(run.hi.x, p.x), std::max(run.hi.y, p.y)};
      const double dx = p.x - path_[k].x, dy = p.y - path_[k].y;
      const double length2 = dx * dx + dy * dy;
      longest2 = std::max(longest2, length2);
      run.length += std::sqrt(length2);
    }
    run.length *= 1.0 + kLengthSlack;
    run.halfLongest2 = longest2 / 2.0;
    runs_.push_back(run);
  }
}

bool PointInside::SummedAngles(RealPoint t) const {
  double sum = 0.0;
  if (path_.empty()) return false;
  for (size_t k = 0; k + 1 < path_.size(); ++k) {
    const RealPoint p0 = path_[k], p1 = path_[k + 1];
    sum += SweepAngle(RealPoint{p0.x - t.x, p0.y - t.y}, RealPoint{p1.x - t.x, p1.y - t.y});
  }
  return sum / std::numbers::pi > 1.0;
}

namespace {

// The crossing of the ray from t to the right by the edge P -> Q (relative
// to t; cross = P x Q): upward ones with t on the left of the edge count +1,
// downward ones with t on the right -1, so that an outline of positive Area
// winds +1 around its inside.
inline int Crossing(RealPoint P, RealPoint Q, double cross) {
  if (P.y <= 0.0) return Q.y > 0.0 && cross > 0.0 ? 1 : 0;
  return Q.y <= 0.0 && cross < 0.0 ? -1 : 0;
}

}  // namespace

int64_t PointInside::Crossings(size_t first, size_t end, RealPoint t) const {
  int64_t winding = 0;
  for (size_t k = first; k < end; ++k) {
    const RealPoint P{path_[k].x - t.x, path_[k].y - t.y};
    const RealPoint Q{path_[k + 1].x - t.x, path_[k + 1].y - t.y};
    winding += Crossing(P, Q, P.x * Q.y - Q.x * P.y);  // the cross product is exact
  }
  return winding;
}

bool PointInside::CountEdges(size_t first, size_t end, RealPoint t, int64_t& winding,
                             double& leftOut) const {
  for (size_t k = first; k < end; ++k) {
    const RealPoint P{path_[k].x - t.x, path_[k].y - t.y};
    const RealPoint Q{path_[k + 1].x - t.x, path_[k + 1].y - t.y};
    const double cross = P.x * Q.y - Q.x * P.y;  // exact
    winding += Crossing(P, Q, cross);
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
    const double dot = P.x * Q.x + P.y * Q.y;      // exact
    if (cross == 0.0 && dot <= 0.0) return false;  // t on the edge
    leftOut += std::atan2(cross, dot);
  }
  return true;
}

bool PointInside::CountedEdges(RealPoint t) const {
  int64_t winding = 0;
  double leftOut = 0.0;  // the angles of the edges whose line passes within 1.0
  if (!CountEdges(0, runs_.back().end, t, winding, leftOut)) return SummedAngles(t);
  // Edges that are left out have a positive gap, so t on no other edge: the
  // angles of all edges add up to 2 pi times the winding number exactly.
  const double estimate = 2.0 * std::numbers::pi * static_cast<double>(winding) - leftOut;
  if (estimate > std::numbers::pi + margin_) return true;
  if (estimate < std::numbers::pi - margin_) return false;
  return SummedAngles(t);
}

// Why passing over a far run keeps the answer: let r be the distance from t
// to the run's box and P, Q an edge's ends seen from t, so |P|, |Q| >= r.
// SweepAngle leaves the edge out only when its line passes within 1.0 of t:
// |cross| < gap = |Q - P| = L (up to the rounding of gap's square root,
// which the rounded-up length covers). Then dot = (|P|^2 + |Q|^2 - L^2) / 2
// >= r^2 - L^2 / 2, and where that is positive the edge sweeps
// |atan(cross / dot)| < L / (r^2 - L^2 / 2), at most the run's length over
// r^2 less half its longest squared edge. The bounds of all runs passed over
// add up to `far`, so the exact sum of the angles (2 pi times the winding
// number less all left-out angles) lies within far of 2 pi times the winding
// number less the left-out angles of the near runs. An edge crosses the ray
// from t only with one end at or above t's row and the other below it, so a
// run whose box does not span the row adds no crossing. t lies on no edge of
// a far run (r > 0), so an estimate beyond pi + margin + far or below
// pi - margin - far decides as PointInContour does (the margin covers the
// rounding of fewer left-out angles as it covers that of all of them); any
// other falls back to the full count.
bool PointInside::Contains(RealPoint t) const {
  if (!exact_ || !IsExactHalf(t.x) || !IsExactHalf(t.y)) return SummedAngles(t);
  if (path_.empty()) return false;
  int64_t winding = 0;
  double leftOut = 0.0, far = 0.0;
  for (const Run& run : runs_) {
    // Exact: half pixels within kExactReach.
    const double dx = std::max({run.lo.x - t.x, t.x - run.hi.x, 0.0});
    const double dy = std::max({run.lo.y - t.y, t.y - run.hi.y, 0.0});
    const double room = dx * dx + dy * dy - run.halfLongest2;
    if (room > 0.0 && run.length <= kFarRunAngle * room) {
      far += run.length / room;
      if (run.lo.y <= t.y && t.y < run.hi.y) winding += Crossings(run.first, run.end, t);
    } else if (!CountEdges(run.first, run.end, t, winding, leftOut)) {
      return SummedAngles(t);  // t on the outline
    }
  }
  const double estimate = 2.0 * std::numbers::pi * static_cast<double>(winding) - leftOut;
  const double reach = margin_ + far * (1.0 + kBoundSlack);
  if (estimate > std::numbers::pi + reach) return true;
  if (estimate < std::numbers::pi - reach) return false;
  // With no run passed over this was the full count itself.
  return far == 0.0 ? SummedAngles(t) : CountedEdges(t);
}

}  // namespace tessaro
