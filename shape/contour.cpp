#include "shape/contour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "base/sort.h"
#include "shape/lattice_moments.h"

namespace tessaro {

namespace {

// a*b - c^2 below zero by no more than this fraction of the larger of the
// two products is rounding noise of a degenerate (line-like) shape: it is
// taken as 0. Anything more negative cannot come from the moments of a
// polygon and is an error.
constexpr double kDeterminantNoise = 1e-12;

bool IsFinite(RealPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Edge k runs from p(k-1) to p(k), p(-1) being p(n-1): the closing edge comes
// first. Every sum of this file visits the edges in this order, so that
// results agree to the last digit wherever they are computed.
template <typename Edge>
void ForEachEdge(const Jordan& polygon, Edge&& edge) {
  const size_t n = polygon.size();
  if (n == 0) return;
  const RealPoint* start = &polygon[n - 1];
  for (size_t k = 0; k < n; ++k) {
    edge(*start, polygon[k]);
    start = &polygon[k];
  }
}

Jordan ShiftedBy(const Jordan& polygon, RealPoint centroid) {
  Jordan shifted(polygon.size());
  for (size_t i = 0; i < polygon.size(); ++i) {
    shifted[i] = RealPoint{polygon[i].x - centroid.x, polygon[i].y - centroid.y};
  }
  return shifted;
}

}  // namespace

void Contour::ComputeArea() {
  double sum = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) { sum += p0.x * p1.y - p1.x * p0.y; });
  AreaMoments.Area = 0.5 * sum;
}

void Contour::ComputeMoments() {
  ComputeAreaMoments();
  ComputeOutlineMoments();
}

void Contour::ComputeAreaMoments() {
  // Outlines on the half-pixel lattice (every traced one) are summed exactly.
  if (LatticeAreaMoments(Polygon, AreaMoments)) return;
  ComputeArea();
  const double A = AreaMoments.Area;
  if (A == 0.0 || !std::isfinite(A)) {
    throw NumericError("Contour area is 0 or not finite: its moments are undefined");
  }

  const double f = 1.0 / (6.0 * A);
  double cx = 0.0;
  double cy = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) {
    const double t = (p0.x * p1.y - p1.x * p0.y) * f;
    cx += (p0.x + p1.x) * t;
    cy += (p0.y + p1.y) * t;
  });
  const RealPoint centroid{cx, cy};
  if (!IsFinite(centroid)) throw NumericError("Contour centroid is not finite");

  // Second moments about the centroid, from the polygon shifted there (each
  // point shifted as it is met: the same numbers without a shifted copy).
  // The sign of A cancels: both orientations give the same moments.
  const double g = 1.0 / (24.0 * A);
  double mxx = 0.0;
  double myy = 0.0;
  double mxy = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) {
    const double u0 = p0.x - centroid.x, v0 = p0.y - centroid.y;
    const double u1 = p1.x - centroid.x, v1 = p1.y - centroid.y;
    const double t = (u0 * v1 - u1 * v0) * g;
    mxy += t * (2.0 * (u0 * v0 + u1 * v1) + u0 * v1 + u1 * v0);
    mxx += t * 2.0 * (u0 * u0 + u1 * u1 + u0 * u1);
    myy += t * 2.0 * (v0 * v0 + v1 * v1 + v0 * v1);
  });

  AreaMoments.Centroid = centroid;
  AreaMoments.MomentXX = mxx;
  AreaMoments.MomentYY = myy;
  AreaMoments.MomentXY = mxy;
  PrincipalAxes(AreaMoments);
}

void Contour::ComputeOutlineMoments() {
  double L = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) { L += PointDistance(p0, p1); });
  if (L == 0.0 || !std::isfinite(L)) {
    throw NumericError("Contour outline length is 0 or not finite: its moments are undefined");
  }

  double cx = 0.0;
  double cy = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) {
    const double w = PointDistance(p0, p1) / (2.0 * L);
    cx += (p0.x + p1.x) * w;
    cy += (p0.y + p1.y) * w;
  });
  const RealPoint centroid{cx, cy};
  if (!IsFinite(centroid)) throw NumericError("Outline centroid is not finite");

  // The outline as a uniform wire: each edge weighs by its share of the length.
  double mxx = 0.0;
  double myy = 0.0;
  double mxy = 0.0;
  ForEachEdge(ShiftedBy(Polygon, centroid), [&](RealPoint p0, RealPoint p1) {
    const double u0 = p0.x, v0 = p0.y, u1 = p1.x, v1 = p1.y;
    const double l = PointDistance(p0, p1);
    mxx += ((u0 * u0 + u0 * u1 + u1 * u1) / 3.0) * l / L;
    myy += ((v0 * v0 + v0 * v1 + v1 * v1) / 3.0) * l / L;
    mxy += ((u0 * v0 + u1 * v1) / 3.0 + (u0 * v1 + v0 * u1) / 6.0) * l / L;
  });

  OutlineMoments.Area = L;
  OutlineMoments.Centroid = centroid;
  OutlineMoments.MomentXX = mxx;
  OutlineMoments.MomentYY = myy;
  OutlineMoments.MomentXY = mxy;
  PrincipalAxes(OutlineMoments);
}

bool Contour::PointInContour(RealPoint t) const {
  // Winding number: the angles that the edges sweep as seen from t add up to
  // 2*pi inside a clockwise outline (positive Area), -2*pi inside a
  // counter-clockwise one and 0 outside.
  double sum = 0.0;
  ForEachEdge(Polygon, [&](RealPoint p0, RealPoint p1) {
    sum += SweepAngle(RealPoint{p0.x - t.x, p0.y - t.y}, RealPoint{p1.x - t.x, p1.y - t.y});
  });
  return sum / std::numbers::pi > 1.0;
}

void PrincipalAxes(ShapeMoments& block) {
  const double a = block.MomentXX;
  const double b = block.MomentYY;
  const double c = block.MomentXY;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
    throw NumericError("Second moments are not finite numbers");
  }

  double det2 = a * b - c * c;
  if (det2 < 0.0) {
    // Within rounding of 0 (a line-like shape): take it as 0.
    if (-det2 <= kDeterminantNoise * std::max(std::fabs(a * b), c * c)) {
      det2 = 0.0;
    } else {
      throw NumericError("Second moments have a negative determinant: not the moments of a shape");
    }
  }

  const double s = std::sqrt((a - b) * (a - b) / 4.0 + c * c);
  const double lambda = (a + b) / 2.0 + s;  // the larger eigenvalue
  if (!(lambda > 0.0) || !std::isfinite(lambda)) {
    throw NumericError("Second moments are all 0: the principal radii are undefined");
  }

  block.Trace = a + b;
  block.Determinant = std::sqrt(det2);
  block.MajorRadius = std::sqrt(lambda);
  block.MinorRadius = block.Determinant / block.MajorRadius;
  block.Axis = MinorAxisDirection(a, b, c, lambda);
}

RealPoint MinorAxisDirection(double a, double b, double c, double lambda) {
  double theta = 0.0;
  if (c == 0.0) {
    theta = 0.0;
  } else if (a == b) {
    theta = std::numbers::pi / 4.0;
  } else {
    // When a - b is so small that the quotient overflows, atan gives the
    // limit +-pi/2, which is the right angle for a = b.
    theta = 0.5 * std::atan(2.0 * c / (a - b));
  }
  const RealPoint P{std::cos(theta), std::sin(theta)};
  const RealPoint Q{-std::sin(theta), std::cos(theta)};
  auto residual = [&](RealPoint d) {
    const double r1 = (a - lambda) * d.x + c * d.y;
    const double r2 = c * d.x + (b - lambda) * d.y;
    return r1 * r1 + r2 * r2;
  };
  // The candidate with the smaller residual is the major axis; the other is
  // the minor one. Ties go to Q.
  return residual(P) > residual(Q) ? P : Q;
}

double PointDistance(RealPoint a, RealPoint b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

}  // namespace tessaro
