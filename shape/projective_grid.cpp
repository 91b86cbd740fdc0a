// The lattice's projective map (see projective_grid.h): a weighted direct
// linear fit on normalised coordinates, iterated with biweights.
#include "shape/projective_grid.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "shape/grid.h"

namespace tessaro {

namespace {

constexpr int kPasses = 40;
// The affine grid is surest in the card's middle: the fit starts from the
// holes within kFirstReach columns of it and reaches kReachGrowth columns
// further each pass, so that a hole at a steep card's end, which the affine
// grid may put near its neighbour's cell, joins only once the map is near.
constexpr double kMiddleColumn = (kGridColumns - 1) / 2.0;
constexpr double kFirstReach = 8.0;
constexpr double kReachGrowth = 4.0;

bool Finite(const LatticeMap& m) {
  return std::all_of(m.h.begin(), m.h.end(), [](double v) { return std::isfinite(v); });
}

double Length(RealPoint p) { return std::hypot(p.x, p.y); }

using Matrix3 = Eigen::Matrix3d;

Matrix3 ToMatrix(const LatticeMap& m) {
  Matrix3 a;
  a << m.h[0], m.h[1], m.h[2], m.h[3], m.h[4], m.h[5], m.h[6], m.h[7], m.h[8];
  return a;
}

LatticeMap FromMatrix(const Matrix3& a) {
  LatticeMap m;
  // Scaled so that the denominator is positive in the lattice's middle.
  const double w = a(2, 0) * 39.5 + a(2, 1) * 5.5 + a(2, 2);
  const double s = w != 0.0 ? 1.0 / w : 1.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.h[static_cast<size_t>(3 * r + c)] = a(r, c) * s;
  return m;
}

// The weighted fit on normalised coordinates: lattice (i - 39.5) / 40,
// (j - 5.5) / 6; picture from the weighted mean, scaled to unit spread.
bool WeightedFit(const std::vector<LatticeSample>& samples, const std::vector<double>& weights,
                 LatticeMap& out) {
  double total = 0.0, mx = 0.0, my = 0.0;
  for (size_t k = 0; k < samples.size(); ++k) {
    total += weights[k];
    mx += weights[k] * samples[k].at.x;
    my += weights[k] * samples[k].at.y;
  }
  if (!(total > 0.0)) return false;
  mx /= total;
  my /= total;
  double spread = 0.0;
  for (size_t k = 0; k < samples.size(); ++k)
    spread += weights[k] * (std::pow(samples[k].at.x - mx, 2) + std::pow(samples[k].at.y - my, 2));
  spread = std::sqrt(spread / total);
  if (!(spread > 0.0)) return false;
  Eigen::Matrix<double, 9, 9> normal = Eigen::Matrix<double, 9, 9>::Zero();
  for (size_t k = 0; k < samples.size(); ++k) {
    if (weights[k] <= 0.0) continue;
    const double u = (samples[k].i - 39.5) / 40.0, v = (samples[k].j - 5.5) / 6.0;
    const double x = (samples[k].at.x - mx) / spread, y = (samples[k].at.y - my) / spread;
    Eigen::Matrix<double, 9, 1> a, b;
    a << u, v, 1, 0, 0, 0, -x * u, -x * v, -x;
    b << 0, 0, 0, u, v, 1, -y * u, -y * v, -y;
    normal += weights[k] * (a * a.transpose() + b * b.transpose());
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix<double, 9, 9>> solver(normal);
  if (solver.info() != Eigen::Success) return false;
  // The least eigenvalue must stand clear of the next: else the holes leave
  // the map free along more than one direction.
  const auto values = solver.eigenvalues();
  if (!(values(1) > 1e-9 * values(8)) || !(values(0) < 0.5 * values(1))) return false;
  const Eigen::Matrix<double, 9, 1> h = solver.eigenvectors().col(0);
  Matrix3 normalised;
  normalised << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
  Matrix3 lattice;  // (i, j, 1) to the normalised lattice
  lattice << 1.0 / 40.0, 0, -39.5 / 40.0, 0, 1.0 / 6.0, -5.5 / 6.0, 0, 0, 1;
  Matrix3 picture;  // the normalised picture back to pixels
  picture << spread, 0, mx, 0, spread, my, 0, 0, 1;
  out = FromMatrix(picture * normalised * lattice);
  return Finite(out);
}

double Distance(const LatticeMap& m, const LatticeSample& s, double pitch) {
  const RealPoint p = m.At(s.i, s.j);
  return std::hypot(p.x - s.at.x, p.y - s.at.y) / pitch;
}

// Root mean square of the distances, each clamped at the cut, and the
// samples within it.
double ClampedResidual(const LatticeMap& m, const std::vector<LatticeSample>& samples,
                       double pitch, int& within) {
  double sum = 0.0;
  within = 0;
  for (const LatticeSample& s : samples) {
    const double d = Distance(m, s, pitch);
    if (d < kLatticeMapCut) ++within;
    const double c = std::isfinite(d) ? std::min(d, kLatticeMapCut) : kLatticeMapCut;
    sum += c * c;
  }
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

std::vector<double> Biweights(const LatticeMap& m, const std::vector<LatticeSample>& samples,
                              double pitch) {
  std::vector<double> w(samples.size());
  for (size_t k = 0; k < samples.size(); ++k) {
    const double r = Distance(m, samples[k], pitch) / kLatticeMapCut;
    w[k] = std::isfinite(r) && r < 1.0 ? (1.0 - r * r) * (1.0 - r * r) : 0.0;
  }
  return w;
}

// How much deeper the far end of the card lies than the near one, as the
// map sees it: the largest ratio of its denominators over the lattice and a
// little beyond (the scale of a photo goes as their inverse; opposite edges
// of a card in a photo differ by that ratio); infinite when the horizon
// crosses the card.
double ScaleSpread(const LatticeMap& m) {
  double lo = INFINITY, hi = 0.0;
  for (double i : {-3.0, 82.0}) {
    for (double j : {-2.0, 13.0}) {
      const double w = m.h[6] * i + m.h[7] * j + m.h[8];
      if (!(w > 0.0) || !std::isfinite(w)) return INFINITY;
      lo = std::min(lo, w);
      hi = std::max(hi, w);
    }
  }
  return hi / lo;
}

}  // namespace

LatticeMap LatticeMap::FromAffine(RealPoint origin, RealPoint columnStep, RealPoint rowStep) {
  LatticeMap m;
  m.h = {columnStep.x, rowStep.x, origin.x, columnStep.y, rowStep.y, origin.y, 0.0, 0.0, 1.0};
  return m;
}

RealPoint LatticeMap::At(double i, double j) const {
  const double w = h[6] * i + h[7] * j + h[8];
  return {(h[0] * i + h[1] * j + h[2]) / w, (h[3] * i + h[4] * j + h[5]) / w};
}

bool LatticeMap::Cell(RealPoint p, double& i, double& j) const {
  const Matrix3 a = ToMatrix(*this);
  const double det = a.determinant();
  if (!std::isfinite(det) || std::abs(det) < 1e-300) return false;
  const Eigen::Vector3d q = a.inverse() * Eigen::Vector3d(p.x, p.y, 1.0);
  if (!(std::abs(q(2)) > 1e-12 * (std::abs(q(0)) + std::abs(q(1)) + 1e-300))) return false;
  i = q(0) / q(2);
  j = q(1) / q(2);
  return std::isfinite(i) && std::isfinite(j);
}

void LatticeMap::Tangent(double i, double j, RealPoint& origin, RealPoint& columnStep,
                         RealPoint& rowStep) const {
  const double w = h[6] * i + h[7] * j + h[8];
  const RealPoint p = At(i, j);
  // d(x)/di = (h0 - x h6) / w, and likewise.
  columnStep = {(h[0] - p.x * h[6]) / w, (h[3] - p.y * h[6]) / w};
  rowStep = {(h[1] - p.x * h[7]) / w, (h[4] - p.y * h[7]) / w};
  origin = {p.x - i * columnStep.x - j * rowStep.x, p.y - i * columnStep.y - j * rowStep.y};
}

LatticeMap LatticeMap::HalfTurned() const {
  // (i, j) -> (79 - i, 11 - j): H times [[-1, 0, 79], [0, -1, 11], [0, 0, 1]].
  Matrix3 turn;
  turn << -1, 0, kGridColumns - 1, 0, -1, kGridRows - 1, 0, 0, 1;
  return FromMatrix(ToMatrix(*this) * turn);
}

LatticeMapFit FitLatticeMap(const std::vector<LatticeSample>& given, RealPoint origin,
                            RealPoint columnStep, RealPoint rowStep) {
  LatticeMapFit fit;
  const LatticeMap affine = LatticeMap::FromAffine(origin, columnStep, rowStep);
  fit.map = affine;
  const double pitch = Length(columnStep);
  if (!(pitch > 0.0) || given.size() < 8) return fit;
  fit.affineResidual = ClampedResidual(affine, given, pitch, fit.affineHoles);
  // A card the affine grid fits (every flat scan) keeps it: no map is
  // fitted. Its holes within the cut lie close to their cells, and nearly
  // all of them are within it (a hole that print or dust moved is not).
  {
    double sum = 0.0;
    for (const LatticeSample& s : given) {
      const double d = Distance(affine, s, pitch);
      if (d < kLatticeMapCut) sum += d * d;
    }
    const double inliers = fit.affineHoles > 0 ? std::sqrt(sum / fit.affineHoles) : INFINITY;
    if (inliers < kLatticeMapLeastResidual &&
        fit.affineHoles >= 0.9 * static_cast<double>(given.size()))
      return fit;
  }
  if (fit.affineResidual < kLatticeMapLeastResidual) return fit;

  // From the holes the affine grid fits (the card's middle, on a steep
  // photo) outwards: each pass fits the map with the biweights of the last,
  // then gives every hole the map's nearest cell, so that the holes at the
  // ends, which the affine grid may have given their neighbours' cells,
  // join as the map reaches them.
  std::vector<LatticeSample> samples = given;
  LatticeMap map = affine;
  std::vector<double> weights = Biweights(map, samples, pitch);
  bool fitted = false;
  for (int pass = 0; pass < kPasses; ++pass) {
    LatticeMap next;
    // Only the columns within reach of the middle count yet.
    const double reach = kFirstReach + kReachGrowth * pass;
    for (size_t k = 0; k < samples.size(); ++k)
      if (std::abs(samples[k].i - kMiddleColumn) > reach) weights[k] = 0.0;
    if (!WeightedFit(samples, weights, next)) break;
    fitted = true;
    const double change =
        std::hypot(next.At(0, 0).x - map.At(0, 0).x, next.At(0, 0).y - map.At(0, 0).y) +
        std::hypot(next.At(79, 11).x - map.At(79, 11).x, next.At(79, 11).y - map.At(79, 11).y);
    map = next;
    bool relabelled = false;
    for (LatticeSample& s : samples) {
      double i = 0.0, j = 0.0;
      if (!map.Cell(s.at, i, j)) continue;
      const double ri = std::round(i), rj = std::round(j);
      if (ri >= 0 && ri < kGridColumns && rj >= 0 && rj < kGridRows &&
          (s.i != static_cast<int>(ri) || s.j != static_cast<int>(rj))) {
        s.i = static_cast<int>(ri);
        s.j = static_cast<int>(rj);
        relabelled = true;
      }
    }
    weights = Biweights(map, samples, pitch);
    if (!relabelled && change < 1e-3 * pitch && reach >= kMiddleColumn) break;
  }
  if (!fitted) return fit;
  fit.map = map;
  fit.mapResidual = ClampedResidual(map, samples, pitch, fit.mapHoles);
  fit.scaleSpread = ScaleSpread(map);
  int iLo = kGridColumns, iHi = -1, jLo = kGridRows, jHi = -1;
  for (size_t k = 0; k < samples.size(); ++k) {
    if (weights[k] <= 0.0) continue;
    iLo = std::min(iLo, samples[k].i);
    iHi = std::max(iHi, samples[k].i);
    jLo = std::min(jLo, samples[k].j);
    jHi = std::max(jHi, samples[k].j);
  }
  fit.taken = iHi - iLo >= kLatticeMapColumnSpan && jHi - jLo >= kLatticeMapRowSpan &&
              fit.scaleSpread <= kLatticeMapMostScale && fit.mapHoles >= fit.affineHoles &&
              fit.affineResidual >= kLatticeMapLeastResidual &&
              fit.mapResidual <= kLatticeMapGain * fit.affineResidual;
  return fit;
}

}  // namespace tessaro
