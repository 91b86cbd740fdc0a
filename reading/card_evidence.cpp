// After the grid fit and the hole assignment: the card's orientation by
// evidence, then the doubt per column and for the card as a whole, marked
// in the picture.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/format.h"
#include "reading/column_doubt.h"
#include "reading/messages.h"
#include "reading/orientation.h"
#include "reading/picture_edge.h"
#include "reading/pipeline.h"

namespace tessaro {

void ReadingPipeline::SettleOrientation(CardReading& reading, const CornerScores& corners) {
  // The code table is read anyway for the decoding that follows; when it
  // cannot be read the decoding reports that, and the corner alone decides.
  // The cells the decoding will read: the pixel decisions when they were
  // measured, else the cells of the screened holes.
  punten decided;
  if (reading.cells.measured) {
    decided.push_back(IntPoint{0, 0});
    for (int i = 0; i < kGridColumns; ++i)
      for (int j = 0; j < kGridRows; ++j)
        if (reading.cells.Punched(i, j)) decided.push_back(IntPoint{i + 1, j + 1});
  }
  const punten& cells = reading.cells.measured ? decided : HoleCells;
  int32_t asFitted = 0, halfTurned = 0;
  if (LoadCodeTable().outcome == CodeTableLoad::Outcome::Loaded) {
    asFitted = DecodableColumns(cells, CodeTable, false);
    halfTurned = DecodableColumns(cells, CodeTable, true);
  }
  // A front's printed digits show which end is the top; a back shows none.
  const PrintSays print =
      reading.cells.ShowsPrint() ? WeighPrintRows(reading.cells.PrintedShareByRow())
                                 : PrintSays::Nothing;
  const OrientationVerdict verdict = WeighOrientation(corners, asFitted, halfTurned, print);
  // The corners' clearness and the printed share of each row, row 9 first.
  orientationMeasures_[0] = corners.Clearness();
  const std::array<double, kGridRows> shares = reading.cells.PrintedShareByRow();
  std::copy(shares.begin(), shares.end(), orientationMeasures_.begin() + 1);
  orientationNote_ = {asFitted,
                      halfTurned,
                      print == PrintSays::Nothing    ? 0
                      : print == PrintSays::AsFitted ? 1
                                                     : 2,
                      verdict.halfTurn ? 1 : 0,
                      verdict.sure ? 1 : 0};
  if (verdict.halfTurn) {
    HalfTurnCells(HoleCells);
    HalfTurnGrid(GridOrigin, ColumnStep, RowStep);
    if (GridMap) GridMap = GridMap->HalfTurned();
    if (reading.cells.measured) reading.cells = HalfTurned(reading.cells);
  }
  reading.orientation = verdict.halfTurn ? CardOrientation::HalfTurn : CardOrientation::AsIs;
  reading.orientationSure = verdict.sure;
  if (!verdict.sure)
    reading.AddDoubtReason(verdict.disputed ? CardDoubt::OrientationDisputed
                                            : CardDoubt::OrientationNotSure);
}

void ReadingPipeline::MarkDoubt(CardReading& reading, const Contour& card, const momenten& holes) {
  if (reading.outcome != CardReading::Outcome::Decoded) return;
  // After the decoding's lines, so that those keep their place.
  trace_.Emit(TraceKind::Orientation, orientationNote_, orientationMeasures_);
  const GridPlacement grid{GridOrigin, ColumnStep, RowStep, GridMap};
  ColumnDoubt doubt;
  bool wholeCard = false;  // no column of the card is sure

  std::vector<RealPoint> centroids(holes.size());
  for (size_t k = 1; k < holes.size(); ++k) centroids[k] = holes[k].Centroid;
  if (reading.cells.measured) {
    // The pixels of every cell were judged: print and dust over a cell show
    // in its fill, and a decision near its threshold is the doubt.
    DoubtDecidedCells(grid, reading.cells, HoleCells, centroids, doubt);
  } else {
    // Without a "last" fit quality the grid is the model's start (too few
    // holes to fit it), placed by the card's outline alone.
    const bool modelStart = std::isnan(reading.qualityLast);
    DoubtHolePlacement(grid, HoleCells, centroids, doubt,
                       modelStart ? kStartColumnOffsetDoubt : kColumnOffsetDoubt);
    std::vector<UnscreenedPiece> inside;
    for (const UnscreenedPiece& piece : Unscreened)
      if (card.PointInContour(piece.start)) inside.push_back(piece);
    DoubtUnscreenedPieces(grid, inside, doubt);
  }

  reading.touchesEdge =
      TouchesPictureEdge(card.Polygon, scan.ScanWidth, scan.ScanHeight, scan.ScanResolution);
  if (reading.touchesEdge) {
    // Only a grid fitted to the holes can be checked against the sides left
    // inside the picture; the model's start was placed by the cut outline.
    CutCardJudgement cut;
    if (reading.cells.measured) {
      CardSides sides = StandardSides();
      if (reading.orientation == CardOrientation::HalfTurn) sides = HalfTurned(sides);
      cut = JudgeCutCard(card.Polygon, grid, sides, scan.ScanWidth, scan.ScanHeight);
    }
    if (cut.registered) {
      for (int32_t c : cut.outsideGridColumns) {
        doubt.DoubtColumn(c);
        const int32_t column = kGridColumns + 1 - c;
        if (column <= static_cast<int32_t>(reading.text.size()))
          reading.outsideColumns.push_back(column);
      }
      std::sort(reading.outsideColumns.begin(), reading.outsideColumns.end());
      if (!reading.outsideColumns.empty()) reading.AddDoubtReason(CardDoubt::OutsidePicture);
    } else {
      DoubtCutCard(doubt);
      wholeCard = true;
      reading.AddDoubtReason(CardDoubt::TouchesEdge);
    }
  }
  // Holes across few columns leave the grid's middle to the fit's step (or
  // to the model's start): the card's side next to them says which column
  // they are in.
  if (std::isnan(reading.gridOffOutline) && !reading.touchesEdge) {
    CardSides sides = StandardSides();
    if (reading.orientation == CardOrientation::HalfTurn) sides = HalfTurned(sides);
    const std::vector<RealPoint> holeCentroids(centroids.begin() + (centroids.empty() ? 0 : 1),
                                               centroids.end());
    reading.gridOffOutline = NearSideOffset(card.Polygon, grid, sides, holeCentroids);
  }
  // Holes that sit half a pitch off where the outline puts the columns read
  // as one column or its neighbour: the grid cannot say which, so no column
  // is sure (never a text shifted in silence).
  if (std::fabs(reading.gridOffOutline) > kGridOffOutlineDoubt) {
    DoubtCutCard(doubt);
    wholeCard = true;
    reading.AddDoubtReason(CardDoubt::GridOffOutline);
  }
  reading.holeDoubtColumns = doubt.CardColumns(static_cast<int32_t>(reading.text.size()));
  for (int32_t k : reading.unknownColumns) doubt.DoubtColumn(kGridColumns + 1 - k);

  reading.doubtfulColumns = doubt.CardColumns(static_cast<int32_t>(reading.text.size()));
  reading.columnDoubt.assign(reading.text.size(), ColumnDoubtReason::None);
  auto listed = [](const std::vector<int32_t>& columns, int32_t k) {
    return std::binary_search(columns.begin(), columns.end(), k);
  };
  for (int32_t k : reading.doubtfulColumns)
    reading.columnDoubt[static_cast<size_t>(k - 1)] =
        wholeCard                             ? ColumnDoubtReason::WholeCard
        : listed(reading.outsideColumns, k)   ? ColumnDoubtReason::OutsidePicture
        : listed(reading.holeDoubtColumns, k) ? ColumnDoubtReason::Holes
                                              : ColumnDoubtReason::Unknown;

  if (reading.Doubtful())
    trace_.Emit(TraceKind::CardDoubtful, {static_cast<int64_t>(reading.doubtfulColumns.size()),
                                          reading.orientationSure ? 1 : 0,
                                          reading.touchesEdge ? 1 : 0});
}

}  // namespace tessaro
