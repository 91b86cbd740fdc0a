#include "reading/lattice_check.h"

#include <cmath>
#include <limits>
#include <vector>

#include "shape/card_geometry.h"
#include "shape/contour.h"

namespace tessaro {

namespace {

// A punch hole of the 80-column card.
constexpr double kHoleWidthMm = card::kHoleWidthIn * card::kMmPerInch;
constexpr double kHoleHeightMm = card::kHoleHeightIn * card::kMmPerInch;
// A piece counts as a hole of another lattice from this share of a model
// hole's area to this many holes' area.
constexpr double kForeignFractionLow = 0.4;
constexpr double kForeignFractionHigh = 4.0;
// A piece at least this solid (below) is no stroke of print.
constexpr double kSolid = 0.8;
// Another pitch is sought from so many holes on, within this fraction of the
// grid's pitch, in these steps; the holes fall on it when their coherence
// there reaches kOtherPitchCoherence while on the grid's own pitch it stays
// under kOwnPitchCoherence (holes a tenth of a pitch off their cells give
// 0.81 at worst; the holes of the archival cards lie within 0.11).
constexpr size_t kPitchLeastHoles = 4;
constexpr double kPitchSearch = 0.3;
constexpr double kPitchStep = 0.001;
constexpr double kOwnPitchCoherence = 0.8;
constexpr double kOtherPitchCoherence = 0.9;
// Two pieces this many pitches apart across the columns (or along the rows)
// lie on one column (row) line.
constexpr double kInLine = 0.04;
// A hole whose centroid lies this many pitches off its cell's centre.
constexpr double kOffCell = 0.25;
// A piece whose principal axes differ by less than this factor is round
// (the 80-column card's hole: 2.27; its holes on the archival cards of the
// tests at least 1.96; round holes 1.0-1.1; the bold digits of a printed
// front's form 1.56 and up at 100-300 dpi, its field lines far more; the
// print on the archival fronts that is solid and of a hole's size
// 1.03-1.45, a few a card).
constexpr double kRoundAxisRatio = 1.3;

// Area over that of the ellipse of the same second moments: 1 for an
// ellipse, 0.95 for a rectangle, far less for strokes of print.
double Solidity(const ShapeMoments& m) {
  if (!(m.Determinant > 0.0)) return 0.0;
  return std::abs(m.Area) / (4.0 * std::acos(-1.0) * m.Determinant);
}

bool Round(const ShapeMoments& m) { return !(m.MajorRadius > kRoundAxisRatio * m.MinorRadius); }

// How well positions (in pitches) fall on a lattice of the given pitch: the
// length of the mean of their phases, 1 when all lie on it.
double Coherence(const std::vector<double>& positions, double pitch) {
  double c = 0.0, s = 0.0;
  for (double x : positions) {
    const double phase = 2.0 * std::acos(-1.0) * x / pitch;
    c += std::cos(phase);
    s += std::sin(phase);
  }
  return std::hypot(c, s) / static_cast<double>(positions.size());
}

// The pitch (in the grid's pitches, within kPitchSearch of 1) on which the
// positions fall best, when they fall clearly better on it than on the
// grid's own pitch; else 1.
double OtherPitch(const std::vector<double>& positions) {
  if (positions.size() < kPitchLeastHoles) return 1.0;
  if (Coherence(positions, 1.0) >= kOwnPitchCoherence) return 1.0;
  double best = 1.0, bestCoherence = 0.0;
  for (double pitch = 1.0 - kPitchSearch; pitch <= 1.0 + kPitchSearch; pitch += kPitchStep) {
    const double c = Coherence(positions, pitch);
    if (c > bestCoherence) {
      bestCoherence = c;
      best = pitch;
    }
  }
  return bestCoherence >= kOtherPitchCoherence ? best : 1.0;
}

// How many of the points (u, v) share a column or a row line with another
// one: punched holes do, dust mostly does not.
int32_t InLine(const std::vector<RealPoint>& points) {
  int32_t n = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = 0; j < points.size(); ++j) {
      if (i != j && (std::abs(points[i].x - points[j].x) < kInLine ||
                     std::abs(points[i].y - points[j].y) < kInLine)) {
        ++n;
        break;
      }
    }
  }
  return n;
}

// How far a point lies from the nearest cell centre, in pitches; infinite
// when it lies off the grid.
void CellOffset(const GridPlacement& grid, RealPoint p, double& du, double& dv) {
  double u = 0.0, v = 0.0;
  du = dv = std::numeric_limits<double>::infinity();
  if (!grid.CellCoordinates(p, u, v)) return;
  if (u < -0.5 || u > kGridColumns - 0.5 || v < -0.5 || v > kGridRows - 0.5) return;
  du = std::abs(u - std::round(u));
  dv = std::abs(v - std::round(v));
}

}  // namespace

LatticeFigures MeasureLattice(const ReadingPipeline& pipeline, int32_t card,
                              const CardReading& reading) {
  LatticeFigures f;
  f.holes = reading.holes;
  const int32_t position = pipeline.CandidatePosition(card);
  if (position == 0) return f;
  Contour outline;
  const PieceStore& pieces = pipeline.Pieces();
  outline.AssignPolygon(pieces.PiecePolygon(card));
  const double resolution = pipeline.GetScan().ScanResolution;  // pixels per mm
  const double holeArea = kHoleWidthMm * kHoleHeightMm * resolution * resolution;
  const CardGrid last = pipeline.LastGrid();
  const GridPlacement grid{last.origin, last.columnStep, last.rowStep, pipeline.LastGridMap()};
  // Only a grid fitted to the holes measures their pitch and their places:
  // the model's start (holes that do not fix a grid, such as digits down a
  // diagonal of cells) has the model's rounded pitches, a card's holes lie a
  // part of a pitch off it at the far end.
  const bool fitted = !std::isnan(reading.qualityLast);
  std::vector<double> columns, rows;  // of the holes, in the grid's pitches
  std::vector<RealPoint> round;       // (u, v) of the round pieces
  for (int32_t p = 1; p <= pieces.PieceCount(); ++p) {
    if (p == card || pipeline.CandidatePosition(p) != 0) continue;
    const ShapeMoments m = pipeline.PieceOutlineMoments(p);
    const bool hole = pipeline.IsHoleOf(p, card);
    if (!hole) {
      const double fraction = std::abs(m.Area) / holeArea;
      if (fraction < kForeignFractionLow || fraction > kForeignFractionHigh) continue;
      if (Solidity(m) < kSolid || !Round(m) || !outline.PointInContour(m.Centroid)) continue;
    }
    double du, dv;
    CellOffset(grid, m.Centroid, du, dv);
    double u, v;
    if (hole && fitted && grid.CellCoordinates(m.Centroid, u, v)) {
      columns.push_back(u);
      rows.push_back(v);
    }
    if (!hole) ++f.foreign;
    if (hole) {
      ++f.holePieces;
      if (Round(m)) ++f.roundHoles;
    }
    if (!hole || Round(m)) {
      if (grid.CellCoordinates(m.Centroid, u, v)) round.push_back({u, v});
    } else if (fitted && (du > kOffCell || dv > kOffCell)) {
      ++f.holesOffCell;
    }
  }
  f.roundInLine = InLine(round);
  f.columnPitch = OtherPitch(columns);
  f.rowPitch = OtherPitch(rows);
  return f;
}

bool OffTheLattice(const LatticeFigures& f) {
  if (f.columnPitch != 1.0 || f.rowPitch != 1.0) return true;
  const int32_t pieces = f.holes + f.foreign;
  if (f.holePieces >= kLatticeRoundLeast && f.roundHoles == f.holePieces) return true;
  const int32_t round = f.roundInLine;
  if (round >= kLatticeRoundLeast && round >= kLatticeMisplacedShare * pieces) return true;
  const int32_t misplaced = f.holesOffCell + round;
  return misplaced >= kLatticeMisplacedLeast && misplaced >= kLatticeMisplacedShare * pieces;
}

}  // namespace tessaro
