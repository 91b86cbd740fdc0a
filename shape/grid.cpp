#include "shape/grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "shape/card_model.h"
#include "shape/likelihood.h"

namespace tessaro {

void Ponskaart::GridStart(const ShapeMoments& card, const ModelPose& pose, RealPoint& GridOrigin,
                          RealPoint& ColumnStep, RealPoint& RowStep) const {
  // The grid in the model's millimetre frame, carried onto the card like the
  // model itself: the origin as a position, the steps as displacements.
  const double R = Resolution;
  GridOrigin = MapPoint(RealPoint{5.7125 * R, -6.75 * R}, card, pose);
  ColumnStep = MapDisplacement(RealPoint{2.225 * R, 0.0}, card, pose);
  RowStep = MapDisplacement(RealPoint{0.0, -6.315 * R}, card, pose);
}

namespace {

constexpr double kCut =
    4.0 * std::numbers::pi * std::numbers::pi;  // (2*pi)^2, the likelihood's cut

bool Finite(RealPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// The grid in (i, j) cell coordinates: P = O + i*C + j*R = O + N^-1 (i, j).
// Holds N, the inverse of the step matrix, and the rounding allowance for
// the computed cell positions, expressed in cells.
struct GridFrame {
  bool usable = false;
  double n11 = 0, n12 = 0, n21 = 0, n22 = 0;
  RealPoint origin;
  double slack = 0.0;  // cells
};

GridFrame MakeFrame(RealPoint O, RealPoint C, RealPoint R) {
  GridFrame f;
  if (!Finite(O) || !Finite(C) || !Finite(R)) return f;
  const double det = C.x * R.y - R.x * C.y;
  const double lenC = std::hypot(C.x, C.y);
  const double lenR = std::hypot(R.x, R.y);
  // Steps that are zero or (nearly) parallel span no plane: no bound.
  if (!(std::fabs(det) > 1e-6 * lenC * lenR)) return f;
  f.n11 = R.y / det;
  f.n12 = -R.x / det;
  f.n21 = -C.y / det;
  f.n22 = C.x / det;
  f.origin = O;
  // The full loop computes P with a few roundings, each within 2^-52 of the
  // size of the terms; allow far more than that, then a whole cell besides.
  const double scale = std::fabs(O.x) + std::fabs(O.y) + 79.0 * (std::fabs(C.x) + std::fabs(C.y)) +
                       11.0 * (std::fabs(R.x) + std::fabs(R.y));
  const double nNorm = std::fabs(f.n11) + std::fabs(f.n12) + std::fabs(f.n21) + std::fabs(f.n22);
  f.slack = 1.0 + 1e-12 * scale * nNorm;
  f.usable = std::isfinite(f.slack) && std::isfinite(nNorm);
  return f;
}

// The cells outside which the hole's likelihood is certainly 0, computed
// without rounding trouble: false when no such bound can be trusted (then
// every cell is evaluated, exactly like the plain loop).
//
// The likelihood is 0 where q = d'Wd > (2*pi)^2, d = P - centre and
// W = [[sy, -sxy], [-sxy, sx]]. That ellipse has, in cell coordinates, the
// covariance N W^-1 N', so its extent along i is sqrt(cut * (N W^-1 N')_11)
// and along j likewise. With W well conditioned (|sxy| well below
// sqrt(sx*sy)) the q that Likelihood computes is within 1e-9 of the exact
// one, far inside the margins used here; and with no overflow possible in q
// (the size test below) no skipped cell could have printed "ALARM".
bool NearCells(const GridFrame& f, double sx, double sy, double sxy, RealPoint centre, RealPoint O,
               RealPoint C, RealPoint R, CellRange& range) {
  if (!f.usable) return false;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sxy) || !Finite(centre))
    return false;
  if (!(sx > 0.0) || !(sy > 0.0)) return false;
  if (!(std::fabs(sxy) <= (1.0 - 1e-6) * std::sqrt(sx * sy))) return false;
  const double ext = std::max(std::fabs(O.x - centre.x), std::fabs(O.y - centre.y)) +
                     79.0 * std::max(std::fabs(C.x), std::fabs(C.y)) +
                     11.0 * std::max(std::fabs(R.x), std::fabs(R.y));
  if (!((sx + sy + 2.0 * std::fabs(sxy)) * ext * ext < 1e300)) return false;

  // W^-1 = [[sx, sxy], [sxy, sy]] / D.
  const double D = sx * sy - sxy * sxy;
  if (!(D > 0.0)) return false;
  auto spread = [&](double a, double b) {
    return (sx * a * a + 2.0 * sxy * a * b + sy * b * b) / D;
  };
  const double cut = kCut * (1.0 + 1e-6);
  const double ei = std::sqrt(cut * spread(f.n11, f.n12)) * (1.0 + 1e-6) + f.slack;
  const double ej = std::sqrt(cut * spread(f.n21, f.n22)) * (1.0 + 1e-6) + f.slack;
  const double dx = centre.x - f.origin.x;
  const double dy = centre.y - f.origin.y;
  const double ic = f.n11 * dx + f.n12 * dy;
  const double jc = f.n21 * dx + f.n22 * dy;
  if (!std::isfinite(ei) || !std::isfinite(ej) || !std::isfinite(ic) || !std::isfinite(jc))
    return false;

  range.iLo = static_cast<int>(std::floor(Clamp(ic - ei, -1.0, kGridColumns)));
  range.iHi = static_cast<int>(std::ceil(Clamp(ic + ei, -1.0, kGridColumns)));
  range.jLo = static_cast<int>(std::floor(Clamp(jc - ej, -1.0, kGridRows)));
  range.jHi = static_cast<int>(std::ceil(Clamp(jc + ej, -1.0, kGridRows)));
  range.iLo = std::max(range.iLo, 0);
  range.iHi = std::min(range.iHi, kGridColumns - 1);
  range.jLo = std::max(range.jLo, 0);
  range.jHi = std::min(range.jHi, kGridRows - 1);
  return true;
}

}  // namespace

CellRange NonZeroCells(const Schuine& hole, RealPoint GridOrigin, RealPoint ColumnStep,
                       RealPoint RowStep) {
  double spreadX, spreadY, spreadXY;
  hole.GetCoefficients(spreadX, spreadY, spreadXY);
  CellRange range;
  if (!NearCells(MakeFrame(GridOrigin, ColumnStep, RowStep), spreadX, spreadY, spreadXY,
                 hole.Centre, GridOrigin, ColumnStep, RowStep, range)) {
    return CellRange{};
  }
  return range;
}

double GridSystem(const momenten& holes, RealPoint GridOrigin, RealPoint ColumnStep,
                  RealPoint RowStep, matrix& m, kolom& k, ConsoleSink& console) {
  m.assign(7, kolom(7, 0.0));
  k.assign(7, 0.0);
  double total = 0.0;
  Schuine hole(console);
  const GridFrame frame = MakeFrame(GridOrigin, ColumnStep, RowStep);

  // Only the cells near a hole have a likelihood above 0; the others are
  // skipped. Their terms would be w = 0 times finite numbers, that is +-0,
  // and adding +-0 changes no sum (none of these sums is ever -0), so with
  // the remaining cells visited in the same order (holes, then i, then j)
  // every sum is bit for bit that of the loop over all 960 cells.
  for (size_t h = 1; h < holes.size(); ++h) {
    const ShapeMoments& s = holes[h];
    hole.SetShape(s.MomentXX, s.MomentYY, s.MomentXY, s.Centroid);
    double spreadX, spreadY, spreadXY;
    hole.GetCoefficients(spreadX, spreadY, spreadXY);
    const RealPoint C = s.Centroid;

    CellRange range;
    const bool bounded = Finite(C) && NearCells(frame, spreadX, spreadY, spreadXY, hole.Centre,
                                                GridOrigin, ColumnStep, RowStep, range);

    for (int i = range.iLo; i <= range.iHi; ++i) {
      for (int j = range.jLo; j <= range.jHi; ++j) {
        const double gi = static_cast<double>(i);
        const double gj = static_cast<double>(j);
        const RealPoint P{gi * ColumnStep.x + GridOrigin.x + gj * RowStep.x,
                          gi * ColumnStep.y + GridOrigin.y + gj * RowStep.y};
        const double w = hole.Likelihood(P);
        total += w;
        if (w == 0.0 && bounded) continue;  // adds only +-0 (finite spreads and centre)
        const double wa = w * spreadX;
        const double wb = w * spreadY;
        const double wc = -w * spreadXY;
        const double g[4] = {0.0, 1.0, gi, gj};
        for (int r = 1; r <= 3; ++r) {
          for (int c = 1; c <= 3; ++c) {
            m[r][c] += wb * g[r] * g[c];
            m[r][c + 3] += wc * g[r] * g[c];
            m[r + 3][c] += wc * g[r] * g[c];
            m[r + 3][c + 3] += wa * g[r] * g[c];
          }
        }
        const double t1 = wb * C.x + wc * C.y;
        const double t2 = wc * C.x + wa * C.y;
        for (int r = 1; r <= 3; ++r) {
          k[r] += g[r] * t1;
          k[r + 3] += g[r] * t2;
        }
      }
    }
  }

  // A hole with degenerate moments or a grid far off the scale of numbers
  // would leave infinities or NaN in the equations; they must not pass on.
  bool finite = std::isfinite(total);
  for (int r = 1; r <= 6; ++r) {
    finite = finite && std::isfinite(k[r]);
    for (int c = 1; c <= 6; ++c) finite = finite && std::isfinite(m[r][c]);
  }
  if (!finite)
    throw NumericError(
        "Grid equations are not finite numbers: a hole's moments or the grid are degenerate");
  return total;
}

}  // namespace tessaro
