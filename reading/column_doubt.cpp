#include "reading/column_doubt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shape/card_geometry.h"

namespace tessaro {

namespace {

// A hole whose centroid lies this far from its cell's centre, in row
// pitches along the column, may belong to the neighbouring cell. Rendered
// clean cards at 100-600 dpi, turned up to 3 degrees, stay within 0.02 row
// pitches of a fitted grid and 0.05 of the model's start (bench/doubt_tables);
// the edge of the hole itself is 0.25 row pitches from the centre.
constexpr double kRowOffsetDoubt = 0.2;

// Half the hole's width in column pitches (0.055 / 2 / 0.087 in = 0.316,
// taken as 0.32) and half its height in row pitches: the part of a cell a
// punch opens.
constexpr double kHoleHalfWidth = 0.32;
constexpr double kHoleHalfHeight = card::kHoleHeightIn / 2.0 / card::kRowPitchIn;

// Dust specks are a fraction of a hole (a quarter in the sample deck); a
// black piece of at least this fraction of a hole's area may be a hole the
// dust or print changed (a speck merged with a hole, or over half of one),
// so it is evidence.
constexpr double kPlainDustFraction = 0.4;
// Pieces below this fraction of a hole are too small to hide or split one.
constexpr double kFragmentFraction = 0.1;

// A card whose outline runs along the picture's edge for at least this
// length was cut off by it (a card turned a little may touch the edge with a
// pixel or two of its corner and lose nothing).
constexpr double kEdgeRunMillimetres = 1.0;
// Vertices this close to a picture edge (pixels) lie on it.
constexpr double kOnEdgePixels = 0.5;

}  // namespace

bool GridPlacement::CellCoordinates(RealPoint p, double& u, double& v) const {
  if (map) return map->Cell(p, u, v);
  const double det = columnStep.x * rowStep.y - rowStep.x * columnStep.y;
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
  const double dx = p.x - origin.x, dy = p.y - origin.y;
  u = (rowStep.y * dx - rowStep.x * dy) / det;
  v = (-columnStep.y * dx + columnStep.x * dy) / det;
  return std::isfinite(u) && std::isfinite(v);
}

RealPoint GridPlacement::CellCentre(int i, int j) const {
  if (map) return map->At(i, j);
  return RealPoint{origin.x + i * columnStep.x + j * rowStep.x,
                   origin.y + i * columnStep.y + j * rowStep.y};
}

double GridOffOutline(const GridPlacement& outline, const GridPlacement& fitted,
                      const std::vector<RealPoint>& holes) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  for (const RealPoint& hole : holes) {
    double u = 0.0, v = 0.0;
    if (!fitted.CellCoordinates(hole, u, v)) return kNone;
    lowest = std::min(lowest, u);
    highest = std::max(highest, u);
  }
  if (!(highest - lowest >= kGridOffOutlineSpan)) return kNone;
  constexpr double kMiddleColumn = (kGridColumns - 1) / 2.0;
  constexpr double kMiddleRow = (kGridRows - 1) / 2.0;
  const RealPoint middle{
      fitted.origin.x + kMiddleColumn * fitted.columnStep.x + kMiddleRow * fitted.rowStep.x,
      fitted.origin.y + kMiddleColumn * fitted.columnStep.y + kMiddleRow * fitted.rowStep.y};
  double u = 0.0, v = 0.0;
  if (!outline.CellCoordinates(middle, u, v)) return kNone;
  return u - kMiddleColumn;
}

std::string GridOffOutlineReason(double columns) {
  char text[96];
  std::snprintf(text, sizeof text,
                "the grid fitted to the holes lies %.2f column pitches off the card's outline",
                std::fabs(columns));
  return text;
}

void ColumnDoubt::DoubtColumn(int32_t gridColumn) {
  if (gridColumn >= 1 && gridColumn <= kGridColumns)
    doubtful_[static_cast<size_t>(gridColumn - 1)] = true;
}

bool ColumnDoubt::IsDoubtful(int32_t gridColumn) const {
  return gridColumn >= 1 && gridColumn <= kGridColumns &&
         doubtful_[static_cast<size_t>(gridColumn - 1)];
}

std::vector<int32_t> ColumnDoubt::CardColumns(int32_t lastColumn) const {
  std::vector<int32_t> columns;
  for (int32_t k = 1; k <= std::min(lastColumn, kGridColumns); ++k)
    if (IsDoubtful(kGridColumns + 1 - k)) columns.push_back(k);
  return columns;
}

void DoubtHolePlacement(const GridPlacement& grid, const punten& holeCells,
                        const std::vector<RealPoint>& centroids, ColumnDoubt& doubt,
                        double columnOffsetDoubt) {
  std::array<std::array<int, kGridRows>, kGridColumns> count{};
  for (size_t k = 1; k < holeCells.size() && k < centroids.size(); ++k) {
    const IntPoint c = holeCells[k];
    double u = 0.0, v = 0.0;
    const bool placed = grid.CellCoordinates(centroids[k], u, v);
    if (c.x < 1 || c.x > kGridColumns || c.y < 1 || c.y > kGridRows) {
      // A hole in no cell is lost to the text: the column it lies over.
      if (placed) doubt.DoubtColumn(static_cast<int32_t>(std::lround(u)) + 1);
      continue;
    }
    if (++count[static_cast<size_t>(c.x - 1)][static_cast<size_t>(c.y - 1)] > 1)
      doubt.DoubtColumn(c.x);
    if (!placed || std::fabs(u - (c.x - 1)) > columnOffsetDoubt ||
        std::fabs(v - (c.y - 1)) > kRowOffsetDoubt) {
      doubt.DoubtColumn(c.x);
      // Also the neighbour it leans towards: the hole may be that column's.
      if (placed) doubt.DoubtColumn(static_cast<int32_t>(std::lround(u)) + 1);
    }
  }
}

void DoubtDecidedCells(const GridPlacement& grid, const CellDecisions& cells,
                       const punten& holeCells, const std::vector<RealPoint>& centroids,
                       ColumnDoubt& doubt) {
  for (int i = 0; i < kGridColumns; ++i)
    for (int j = 0; j < kGridRows; ++j)
      if (!cells.Settled(i, j)) doubt.DoubtColumn(i + 1);
  for (size_t k = 1; k < holeCells.size() && k < centroids.size(); ++k) {
    double u = 0.0, v = 0.0;
    if (!grid.CellCoordinates(centroids[k], u, v)) continue;
    // A hole centred beyond the grid is in no cell, whichever cell its
    // likelihood gave it (the last column's, a pitch away).
    const bool beyond = std::round(u) < 0.0 || std::round(u) > kGridColumns - 1.0 ||
                        std::round(v) < 0.0 || std::round(v) > kGridRows - 1.0;
    if (holeCells[k] != IntPoint{0, 0} && !beyond) continue;
    if (std::fabs(u - std::round(u)) <= kHoleHalfWidth &&
        std::fabs(v - std::round(v)) <= kHoleHalfHeight) {
      // Beyond the first or last column: the grid may be a column off, and
      // the column at that end is the first to be misread.
      const auto column = static_cast<int32_t>(std::lround(u)) + 1;
      doubt.DoubtColumn(std::clamp(column, 1, static_cast<int32_t>(kGridColumns)));
    }
  }
}

void DoubtUnscreenedPieces(const GridPlacement& grid, const std::vector<UnscreenedPiece>& pieces,
                           ColumnDoubt& doubt) {
  std::array<std::array<double, kGridRows>, kGridColumns> fragments{};
  for (const UnscreenedPiece& piece : pieces) {
    double uLo = INFINITY, uHi = -INFINITY, vLo = INFINITY, vHi = -INFINITY;
    bool any = false;
    for (const RealPoint& p : piece.outline) {
      double u, v;
      if (!grid.CellCoordinates(p, u, v)) continue;
      any = true;
      uLo = std::min(uLo, u);
      uHi = std::max(uHi, u);
      vLo = std::min(vLo, v);
      vHi = std::max(vHi, v);
    }
    if (!any) continue;
    const int iLo = std::max(0, static_cast<int>(std::ceil(uLo - kHoleHalfWidth)));
    const int iHi = std::min(kGridColumns - 1, static_cast<int>(std::floor(uHi + kHoleHalfWidth)));
    const int jLo = std::max(0, static_cast<int>(std::ceil(vLo - kHoleHalfHeight)));
    const int jHi = std::min(kGridRows - 1, static_cast<int>(std::floor(vHi + kHoleHalfHeight)));
    if (jLo > jHi || iLo > iHi) continue;
    if (piece.holeFraction >= kPlainDustFraction) {
      for (int i = iLo; i <= iHi; ++i) doubt.DoubtColumn(i + 1);
      continue;
    }
    for (int i = iLo; i <= iHi; ++i) {
      for (int j = jLo; j <= jHi; ++j) {
        double& sum = fragments[static_cast<size_t>(i)][static_cast<size_t>(j)];
        sum += piece.holeFraction;
        if (sum >= kPlainDustFraction) doubt.DoubtColumn(i + 1);
      }
    }
  }
}

bool TouchesPictureEdge(const Jordan& outline, double width, double height, double resolution) {
  auto onEdge = [&](RealPoint a, RealPoint b) {
    auto near = [](double s, double t, double line) {
      return std::fabs(s - line) <= kOnEdgePixels && std::fabs(t - line) <= kOnEdgePixels;
    };
    return near(a.x, b.x, 0.0) || near(a.x, b.x, width) || near(a.y, b.y, 0.0) ||
           near(a.y, b.y, height);
  };
  double run = 0.0;
  const size_t n = outline.size();
  for (size_t k = 0; k < n; ++k) {
    const RealPoint a = outline[k == 0 ? n - 1 : k - 1];
    const RealPoint b = outline[k];
    if (onEdge(a, b)) run += std::hypot(b.x - a.x, b.y - a.y);
  }
  return run >= kEdgeRunMillimetres * resolution;
}

void DoubtCutCard(ColumnDoubt& doubt) {
  for (int32_t c = 1; c <= kGridColumns; ++c) doubt.DoubtColumn(c);
}

bool WorthKeeping(double holeFraction) { return holeFraction >= kFragmentFraction; }

}  // namespace tessaro
