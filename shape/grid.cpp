#include "shape/grid.h"

#include <algorithm>
#include <cmath>

#include "base/errors.h"
#include "shape/card_geometry.h"
#include "shape/card_model.h"
#include "shape/likelihood.h"

namespace tessaro {

void Ponskaart::GridStart(const ShapeMoments& card, const ModelPose& pose, RealPoint& GridOrigin,
                          RealPoint& ColumnStep, RealPoint& RowStep) const {
  // The grid in the model's millimetre frame, carried onto the card like the
  // model itself: the origin as a position, the steps as displacements.
  const double R = Resolution;
  namespace geometry = tessaro::card;
  GridOrigin = MapPoint(
      RealPoint{geometry::kGridOriginMm.x * R, geometry::kGridOriginMm.y * R}, card, pose);
  ColumnStep = MapDisplacement(RealPoint{geometry::kColumnStepMm * R, 0.0}, card, pose);
  RowStep = MapDisplacement(RealPoint{0.0, -geometry::kRowStepMm * R}, card, pose);
}

namespace {

bool Finite(RealPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The allowance for the roundings in a hole's position in cells, relative to
// the terms it is summed from (see NearCells).
constexpr double kPlaceMargin = 1e-6;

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
  // size of the terms: allow far more than that.
  const double scale = std::fabs(O.x) + std::fabs(O.y) + 79.0 * (std::fabs(C.x) + std::fabs(C.y)) +
                       11.0 * (std::fabs(R.x) + std::fabs(R.y));
  const double nNorm = std::fabs(f.n11) + std::fabs(f.n12) + std::fabs(f.n21) + std::fabs(f.n22);
  f.slack = 1e-12 * scale * nNorm;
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
// and along j likewise. The range holds exactly the cells whose indices lie
// within those extents of the hole's position (ic, jc), widened for every
// rounding on the way, each by a margin a thousand times its worst case:
//  - with W well conditioned (|sxy| well below sqrt(sx*sy)) the q that
//    Likelihood computes is within 1e-9 of the exact one, and the extents
//    within 1e-9 of theirs: 1e-6 of the cut and of the extents;
//  - the cell positions P that Likelihood is given: f.slack;
//  - (ic, jc): N is within some 1e-9 of the exact inverse for steps that
//    pass MakeFrame (its determinant test bounds the cancellation), the
//    products and sums within 2^-52 each: kPlaceMargin of the terms.
// With no overflow possible in q (the size test below) no skipped cell could
// have printed "ALARM".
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
  const double cut = Schuine::kCutOff * (1.0 + 1e-6);
  const double dx = centre.x - f.origin.x;
  const double dy = centre.y - f.origin.y;
  const double ic = f.n11 * dx + f.n12 * dy;
  const double jc = f.n21 * dx + f.n22 * dy;
  const double ei = std::sqrt(cut * spread(f.n11, f.n12)) * (1.0 + 1e-6) + f.slack +
                    kPlaceMargin * (std::fabs(f.n11 * dx) + std::fabs(f.n12 * dy));
  const double ej = std::sqrt(cut * spread(f.n21, f.n22)) * (1.0 + 1e-6) + f.slack +
                    kPlaceMargin * (std::fabs(f.n21 * dx) + std::fabs(f.n22 * dy));
  if (!std::isfinite(ei) || !std::isfinite(ej) || !std::isfinite(ic) || !std::isfinite(jc))
    return false;

  // The cells whose indices lie within ic +- ei and jc +- ej (the margins
  // are in ei and ej); none when the hole lies off the grid.
  range.iLo = static_cast<int>(std::ceil(Clamp(ic - ei, -1.0, kGridColumns)));
  range.iHi = static_cast<int>(std::floor(Clamp(ic + ei, -1.0, kGridColumns)));
  range.jLo = static_cast<int>(std::ceil(Clamp(jc - ej, -1.0, kGridRows)));
  range.jHi = static_cast<int>(std::floor(Clamp(jc + ej, -1.0, kGridRows)));
  range.iLo = std::max(range.iLo, 0);
  range.iHi = std::min(range.iHi, kGridColumns - 1);
  range.jLo = std::max(range.jLo, 0);
  range.jHi = std::min(range.jHi, kGridRows - 1);
  return true;
}

// The sums of the normal equations over the cells, held in plain numbers
// instead of the 7 x 7 matrix. Every entry of the matrix receives, per cell,
// the term X * g[r] * g[c] (evaluated left to right) with g = (1, i, j) and
// X one of wb (rows and columns 1..3), wc (the two mixed blocks) and wa
// (rows and columns 4..6). Since x * 1 is x exactly, the entries (1, c) and
// (c, 1) receive the same term; and both mixed blocks receive the same
// terms. Those entries are therefore summed once and copied: every sum is
// still the same additions of the same numbers in the same order.
// (i, j) and (j, i) receive (X*i)*j and (X*j)*i, which may round apart, and
// are summed apart.
struct BlockSums {
  double s11 = 0.0, s12 = 0.0, s13 = 0.0;
  double s22 = 0.0, s23 = 0.0, s32 = 0.0, s33 = 0.0;

  void Add(double x, double gi, double gj) {
    const double xi = x * gi;
    const double xj = x * gj;
    s11 += x;
    s12 += xi;
    s13 += xj;
    s22 += xi * gi;
    s23 += xi * gj;
    s32 += xj * gi;
    s33 += xj * gj;
  }

  // Into rows r0 + 1..3 and columns c0 + 1..3 of m.
  void CopyTo(matrix& m, size_t r0, size_t c0) const {
    const double block[3][3] = {{s11, s12, s13}, {s12, s22, s23}, {s13, s32, s33}};
    for (size_t r = 0; r < 3; ++r) {
      for (size_t c = 0; c < 3; ++c) m[r0 + 1 + r][c0 + 1 + c] = block[r][c];
    }
  }
};

struct GridSums {
  BlockSums b, c, a;
  // The kolom: its entry r receives g[r] * t1 (r = 1..3) and g[r] * t2
  // (r = 4..6); 1 * t is t exactly.
  double k1 = 0.0, k2 = 0.0, k3 = 0.0, k4 = 0.0, k5 = 0.0, k6 = 0.0;

  void AddCell(double wb, double wc, double wa, double gi, double gj, double t1, double t2) {
    b.Add(wb, gi, gj);
    c.Add(wc, gi, gj);
    a.Add(wa, gi, gj);
    k1 += t1;
    k2 += gi * t1;
    k3 += gj * t1;
    k4 += t2;
    k5 += gi * t2;
    k6 += gj * t2;
  }

  void CopyTo(matrix& m, kolom& k) const {
    b.CopyTo(m, 0, 0);
    c.CopyTo(m, 0, 3);
    c.CopyTo(m, 3, 0);
    a.CopyTo(m, 3, 3);
    k = {0.0, k1, k2, k3, k4, k5, k6};
  }
};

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
                  RealPoint RowStep, matrix& m, kolom& k, Trace trace) {
  m.assign(7, kolom(7, 0.0));
  k.assign(7, 0.0);
  GridSums sums;
  double total = 0.0;
  Schuine hole(trace);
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
      const double gi = static_cast<double>(i);
      // The same two roundings as gi * ColumnStep + GridOrigin written out
      // for every cell.
      const double columnX = gi * ColumnStep.x + GridOrigin.x;
      const double columnY = gi * ColumnStep.y + GridOrigin.y;
      for (int j = range.jLo; j <= range.jHi; ++j) {
        const double gj = static_cast<double>(j);
        const RealPoint P{columnX + gj * RowStep.x, columnY + gj * RowStep.y};
        const double w = hole.Likelihood(P);
        total += w;
        if (w == 0.0 && bounded) continue;  // adds only +-0 (finite spreads and centre)
        const double wa = w * spreadX;
        const double wb = w * spreadY;
        const double wc = -w * spreadXY;
        sums.AddCell(wb, wc, wa, gi, gj, wb * C.x + wc * C.y, wc * C.x + wa * C.y);
      }
    }
  }
  sums.CopyTo(m, k);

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
