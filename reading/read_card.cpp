// Reading one card: the fit gate and side check, the iterated weighted
// least-squares fit of the 80 x 12 punch grid to the card's holes, the grid
// dots, and the assignment of every hole to its most likely cell.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/format.h"
#include "base/solver.h"
#include "reading/cell_coverage.h"
#include "reading/column_doubt.h"
#include "reading/fit_gate.h"
#include "reading/pipeline.h"
#include "reading/print_on_grey.h"
#include "reading/projective_cells.h"
#include "shape/grid.h"
#include "shape/likelihood.h"

namespace tessaro {

namespace {

constexpr int kMaximumPasses = 100;
constexpr double kSettledChange = 1e-9;

// The outline mirrored about the vertical line x = 0 and traced in the same
// sense (point order reversed), so its area keeps its sign.
Jordan MirrorImage(const Jordan& polygon) {
  Jordan mirrored(polygon.rbegin(), polygon.rend());
  for (RealPoint& p : mirrored) p.x = -p.x;
  return mirrored;
}

// Holes that do not fix all six grid parameters (a few holes along one
// line of cells, say) give normal equations that are singular but for
// rounding; their inverse throws the grid anywhere, down to all cells on one
// point. A fitted step that is not within this factor of the card's own is
// no fit of its holes: the fit counts as failed, as for a singular matrix.
// So is a step turned further than kStepTurn from the card's own: holes
// along a diagonal of cells (digits 1, 2, 3 ... in consecutive columns)
// leave the column and row steps free to trade places along it.
constexpr double kStepSpread = 2.0;
constexpr double kStepTurnCosine = 0.985;  // 10 degrees

bool PlausibleStep(RealPoint step, RealPoint start) {
  const double length = std::hypot(step.x, step.y), startLength = std::hypot(start.x, start.y);
  const double ratio = length / startLength;
  const double cosine = (step.x * start.x + step.y * start.y) / (length * startLength);
  // False when not a number.
  return ratio >= 1.0 / kStepSpread && ratio <= kStepSpread && cosine >= kStepTurnCosine;
}

}  // namespace

bool ReadingPipeline::IsHoleOf(int32_t piece, int32_t card) const {
  return !store.IsDiscarded(piece) && PieceOwner[piece] != piece && PieceOwner[piece] == card;
}

void ReadingPipeline::PrintFitQuality(bool last, double total, int32_t n) {
  trace_.Emit(TraceKind::FitQuality, {last ? 1 : 0}, {100.0 * total / n});
}

CardReading ReadingPipeline::ReadCard(int32_t card) {
  CardReading reading;
  reading.card = card;
  GridMap.reset();

  const int32_t position = CandidatePosition(card);
  if (position == 0 || !IsAcceptedCard(card)) {  // not a card of this run
    reading.outcome = CardReading::Outcome::NotACard;
    return reading;
  }
  const ShapeMoments cardMoments = CardMoments[position];
  const ModelPose pose = CardPoses[position];
  reading.centroid = cardMoments.Centroid;

  Contour contour;
  contour.AssignPolygon(store.PiecePolygon(card));
  contour.AreaMoments = CardOutlineMoments[position];  // of this very outline (identify.cpp)

  // A card scanned face up is the mirror image of one scanned from the back:
  // its mirror image then fits the model better than the card itself.
  if (options_.mirrorSideCheck) {
    Contour mirrored;
    mirrored.AssignPolygon(MirrorImage(contour.Polygon));
    mirrored.ComputeAreaMoments();
    reading.mirrorScore = CardModel.FitModel(mirrored, false, trace_).score;
  }
  const double q = pose.score;
  reading.fitScore = q;
  reading.sideWrong = options_.mirrorSideCheck && reading.mirrorScore > q;
  // The gate and the side check weigh a cut corner; a card showing none is
  // read, its orientation then by the code (reading/orientation.h).
  const CornerScores corners = ScoreCorners(CardModel, pose, contour);
  if (HasClearCut(corners) && (!(q >= MinimumFitScore(scan.ScanResolution)) || reading.sideWrong)) {
    reading.outcome = CardReading::Outcome::Rejected;
    return reading;
  }

  const int32_t pieces = store.PieceCount();
  int32_t h = 0;
  for (int32_t p = 1; p <= pieces; ++p)
    if (IsHoleOf(p, card)) ++h;
  momenten HoleMoments(static_cast<size_t>(h) + 1);
  HoleCells.assign(static_cast<size_t>(h) + 1, IntPoint{0, 0});
  {
    // The moments the screening found for the hole's outline, which has not
    // changed since.
    size_t next = 1;
    for (int32_t p = 1; p <= pieces; ++p)
      if (IsHoleOf(p, card)) HoleMoments[next++] = PieceMoments[static_cast<size_t>(p)];
  }
  reading.holes = h;

  RealPoint origin, columnStep, rowStep;
  CardModel.GridStart(cardMoments, pose, origin, columnStep, rowStep);
  const GridPlacement outlineGrid{origin, columnStep, rowStep};
  const RealPoint startColumnStep = columnStep, startRowStep = rowStep;

  VektorRuimte solver(trace_);
  solver.SetDimension(6);
  const int32_t n = h + 1;
  double total = 0.0;
  int pass = 0;
  bool inverseFailed = false;
  for (;;) {
    const double previous = total;
    matrix m;
    kolom k;
    total = GridSystem(HoleMoments, origin, columnStep, rowStep, m, k, trace_);
    if (pass == 0) {
      PrintFitQuality(false, total, n);
      reading.qualityFirst = 100.0 * total / n;
    }
    if (!solver.DirekteInverse(m)) {
      inverseFailed = true;
      break;
    }
    const kolom solution = solver.MatrixTimesKolom(m, k);
    origin = {solution[1], solution[4]};
    columnStep = {solution[2], solution[5]};
    rowStep = {solution[3], solution[6]};
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !PlausibleStep(columnStep, startColumnStep) || !PlausibleStep(rowStep, startRowStep)) {
      trace_.Emit(TraceKind::GridNotFixed);
      inverseFailed = true;
      break;
    }
    if (std::abs(total - previous) < kSettledChange) break;
    ++pass;
    if (pass == kMaximumPasses) break;
  }
  if (!inverseFailed) {
    PrintFitQuality(true, total, n);
    reading.qualityLast = 100.0 * total / n;
    std::vector<RealPoint> centroids;
    centroids.reserve(static_cast<size_t>(h));
    for (int32_t k = 1; k <= h; ++k) centroids.push_back(HoleMoments[k].Centroid);
    reading.gridOffOutline =
        GridOffOutline(outlineGrid, GridPlacement{origin, columnStep, rowStep}, centroids);
    trace_.Emit(TraceKind::GridAgainstOutline, {}, {reading.gridOffOutline});
  } else {
    CardModel.GridStart(cardMoments, pose, origin, columnStep, rowStep);
  }

  GridOrigin = origin;
  ColumnStep = columnStep;
  RowStep = rowStep;
  // A card seen at a slant that its straightening left (or found no edges
  // to make) flat: the holes' own projective map places the cells, where it
  // fits them clearly better than the affine grid.
  if (!inverseFailed) GridMap = HoleLatticeMap(HoleMoments, GridOrigin, ColumnStep, RowStep);
  if (GridMap && !OutlineConfirmsMap(*GridMap, contour.Polygon)) GridMap.reset();
  // Pixels too large to count whole: the grey picture's coverage judges, on
  // the affine grid.
  if (!inverseFailed && scan.Grey() != nullptr)
    reading.cells = DecideCellsByCoverage(*scan.Grey(), GridOrigin, ColumnStep, RowStep);
  if (reading.cells.measured) {
    GridMap.reset();
  } else if (GridMap) {
    reading.cells = DecideCells(scan, PlacementOf(*GridMap));
    if (!reading.cells.measured) GridMap.reset();
  }
  // Only a grid fitted to the holes has its cells' centres on them; the
  // model's start (a singular fit: too few holes) is read by the holes alone.
  if (!inverseFailed && !reading.cells.measured)
    reading.cells = DecideCells(scan, GridOrigin, ColumnStep, RowStep);

  Schuine schuine(trace_);
  for (int32_t k = 1; k <= h; ++k) {
    const ShapeMoments& hm = HoleMoments[k];
    schuine.SetShape(hm.MomentXX, hm.MomentYY, hm.MomentXY, hm.Centroid);
    double best = 0.0;
    // On the map, the affine grid that touches it at the hole stands in for
    // the bound below; the cells' points are the map's.
    RealPoint nearOrigin = GridOrigin, nearColumnStep = ColumnStep, nearRowStep = RowStep;
    double u = 0.0, v = 0.0;
    const bool onMap = GridMap && GridMap->Cell(hm.Centroid, u, v);
    if (onMap)
      GridMap->Tangent(std::clamp(std::round(u), 0.0, kGridColumns - 1.0),
                       std::clamp(std::round(v), 0.0, kGridRows - 1.0), nearOrigin, nearColumnStep,
                       nearRowStep);
    // Cells where the likelihood is exactly 0 can never be the best, so only
    // the cells near the hole are weighed, in the same order.
    const CellRange near = NonZeroCells(schuine, nearOrigin, nearColumnStep, nearRowStep);
    for (int i = near.iLo; i <= near.iHi; ++i) {
      for (int j = near.jLo; j <= near.jHi; ++j) {
        const RealPoint P = onMap ? GridMap->At(i, j)
                                  : RealPoint{(i * ColumnStep.x + GridOrigin.x) + j * RowStep.x,
                                              (i * ColumnStep.y + GridOrigin.y) + j * RowStep.y};
        const double w = schuine.Likelihood(P);
        if (w > best) {
          best = w;
          HoleCells[k] = IntPoint{i + 1, j + 1};
        }
      }
    }
  }
  for (int32_t k = 1; k <= h; ++k)
    if (HoleCells[k] == IntPoint{0, 0}) ++reading.holesWithoutCell;
  AcceptScreenedHoles(reading.cells, HoleCells);
  // Print in a light ink that the holes' threshold dropped shows on the grey.
  if (scan.Grey() != nullptr)
    MeasurePrintOnGrey(*scan.Grey(), GridOrigin, ColumnStep, RowStep, reading.cells);
  FittedGrid = {GridOrigin, ColumnStep, RowStep};
  FittedCells = reading.cells;

  SettleOrientation(reading, corners);
  DecodeCard(reading);
  MarkDoubt(reading, contour, HoleMoments);
  return reading;
}

}  // namespace tessaro
