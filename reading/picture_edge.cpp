#include "reading/picture_edge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reading/cell_decisions.h"

namespace tessaro {

namespace {

// An outline point this close to the picture's border (pixels) lies on it:
// the trace runs along the border where the picture cuts the card.
constexpr double kOnBorderPixels = 1.0;

// A side inside the picture agrees with the grid when it lies within this
// many column steps (rows: row steps) of where the grid puts the card's. A
// grid registered a whole column or row off misses by 1; the trace, a
// scanner's stretch and a card's wear leave well under a quarter (the
// cropped duplex scan: 0.07 column, 0.01 row).
constexpr double kSideToleranceColumns = 0.4;
constexpr double kSideToleranceRows = 0.2;

}  // namespace

CardSides StandardSides() {
  // A standard card, 7 3/8 x 3 1/4 in: column 1's centre 0.25 in from the
  // front's left side, 0.087 in between columns; row 12's centre 0.25 in
  // below the top, 0.25 in between rows. Seen from the back grid column 0
  // is card column 80. (The card model's millimetre pitches round these.)
  constexpr double kWidth = 7.375, kColumn1 = 0.25, kColumnPitch = 0.087;
  constexpr double kHeight = 3.25, kRow12 = 0.25, kRowPitch = 0.25;
  constexpr double kLastColumnToSide = kWidth - kColumn1 - (kGridColumns - 1) * kColumnPitch;
  constexpr double kLastRowToSide = kHeight - kRow12 - (kGridRows - 1) * kRowPitch;
  return {-kLastColumnToSide / kColumnPitch, kGridColumns - 1 + kColumn1 / kColumnPitch,
          -kLastRowToSide / kRowPitch, kGridRows - 1 + kRow12 / kRowPitch};
}

CardSides HalfTurned(const CardSides& s) {
  return {kGridColumns - 1 - s.uHigh, kGridColumns - 1 - s.uLow, kGridRows - 1 - s.vHigh,
          kGridRows - 1 - s.vLow};
}

CutCardJudgement JudgeCutCard(const Jordan& outline, const GridPlacement& grid,
                              const CardSides& card, double width, double height) {
  CutCardJudgement judged;
  auto onBorder = [&](RealPoint p) {
    return p.x <= kOnBorderPixels || p.y <= kOnBorderPixels || p.x >= width - kOnBorderPixels ||
           p.y >= height - kOnBorderPixels;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Extents of the outline inside the picture, and of its run along the border.
  double lo[2] = {kInf, kInf}, hi[2] = {-kInf, -kInf};
  double borderLo[2] = {kInf, kInf}, borderHi[2] = {-kInf, -kInf};
  // Sampled along its edges, a pixel apart: the outline's corners alone miss
  // where a side leaves the picture.
  auto add = [&](RealPoint p) {
    double c[2];
    if (!grid.CellCoordinates(p, c[0], c[1])) return false;
    double* l = onBorder(p) ? borderLo : lo;
    double* h = onBorder(p) ? borderHi : hi;
    for (int a = 0; a < 2; ++a) {
      l[a] = std::min(l[a], c[a]);
      h[a] = std::max(h[a], c[a]);
    }
    return true;
  };
  const size_t n = outline.size();
  for (size_t k = 0; k < n; ++k) {
    const RealPoint a = outline[k], b = outline[(k + 1) % n];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(length)) return judged;
    const int steps = std::max(1, static_cast<int>(std::ceil(length)));
    for (int t = 0; t < steps; ++t) {
      const double f = static_cast<double>(t) / steps;
      if (!add(RealPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)})) return judged;
    }
  }
  const double cardLo[2] = {card.uLow, card.vLow}, cardHi[2] = {card.uHigh, card.vHigh};
  const double tolerance[2] = {kSideToleranceColumns, kSideToleranceRows};
  for (int a = 0; a < 2; ++a) {
    if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) return judged;
    const bool loAgrees = std::fabs(lo[a] - cardLo[a]) <= tolerance[a];
    const bool hiAgrees = std::fabs(hi[a] - cardHi[a]) <= tolerance[a];
    // A side that does not agree must be one the picture cuts: the outline
    // stops short of it, at a run along the border.
    const bool loCut = lo[a] > cardLo[a] && borderLo[a] <= lo[a] + tolerance[a];
    const bool hiCut = hi[a] < cardHi[a] && borderHi[a] >= hi[a] - tolerance[a];
    if (!(loAgrees || hiAgrees) || !(loAgrees || loCut) || !(hiAgrees || hiCut)) return judged;
  }
  judged.registered = true;

  const double halfW = kHoleWidthInColumnSteps / 2, halfH = kHoleHeightInRowSteps / 2;
  auto inside = [&](double u, double v) {
    const RealPoint p{grid.origin.x + u * grid.columnStep.x + v * grid.rowStep.x,
                      grid.origin.y + u * grid.columnStep.y + v * grid.rowStep.y};
    return p.x >= 0.0 && p.y >= 0.0 && p.x <= width && p.y <= height;
  };
  for (int i = 0; i < kGridColumns; ++i) {
    bool all = true;
    for (int j = 0; j < kGridRows && all; ++j)
      for (double du : {-halfW, halfW})
        for (double dv : {-halfH, halfH})
          if (!inside(i + du, j + dv)) all = false;
    if (!all) judged.outsideGridColumns.push_back(i + 1);
  }
  return judged;
}

double NearSideOffset(const Jordan& outline, const GridPlacement& grid, const CardSides& card,
                      const std::vector<RealPoint>& holes) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (holes.empty()) return kNone;
  double holesLow = kInf, holesHigh = -kInf, placement = 0.0;
  for (const RealPoint& hole : holes) {
    double u = 0.0, v = 0.0;
    if (!grid.CellCoordinates(hole, u, v)) return kNone;
    holesLow = std::min(holesLow, u);
    holesHigh = std::max(holesHigh, u);
    placement += std::round(u) - u;
  }
  // The sides are the outline's extremes along the columns: a straight side
  // puts them at its corners, and a cut or rounded corner leaves the rest of
  // the side standing.
  double sideLow = kInf, sideHigh = -kInf;
  for (const RealPoint& p : outline) {
    double u = 0.0, v = 0.0;
    if (!grid.CellCoordinates(p, u, v)) return kNone;
    sideLow = std::min(sideLow, u);
    sideHigh = std::max(sideHigh, u);
  }
  if (!(sideHigh >= sideLow)) return kNone;
  const double middle = (holesLow + holesHigh) / 2.0;
  const double slid = middle < (kGridColumns - 1) / 2.0 ? sideLow - card.uLow : sideHigh - card.uHigh;
  // A hole is read in its nearest grid column; the side puts it `slid`
  // columns from where the grid has it.
  return placement / static_cast<double>(holes.size()) + slid;
}

}  // namespace tessaro
