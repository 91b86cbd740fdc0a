// Doubt per column: every piece of evidence that leaves a cell of the punch
// grid unsettled marks its column doubtful. Inputs are independent, each one
// a function that adds the cells it doubts, so that a new kind of evidence
// (a per-cell pixel decision close to its threshold, say) is one more call.
//
// Grid frame: cell (i, j), i = 0..79, j = 0..11, lies at
// origin + i * columnStep + j * rowStep (pixels of the scan); the 1-based
// grid column c = i + 1 is card column 81 - c (seen from the back).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "reading/cell_decisions.h"
#include "shape/grid.h"
#include "shape/projective_grid.h"

namespace tessaro {

// The reason given for a card whose outline runs along the picture's edge.
inline constexpr const char* kTouchesEdge = "the card touches the edge of the picture";

struct GridPlacement {
  RealPoint origin, columnStep, rowStep;
  // The lattice seen at a slant, fitted to the holes: where it is given,
  // cells lie where it puts them, and the affine grid above is only the
  // fit it was seeded from.
  std::optional<LatticeMap> map = std::nullopt;
  // (u, v) of a scan point: the point is at origin + u * columnStep + v * rowStep
  // (or the map's cell (u, v)). False when the steps span no plane.
  bool CellCoordinates(RealPoint p, double& u, double& v) const;
  RealPoint CellCentre(int i, int j) const;
};

// The grid fitted to the holes against the grid the card's outline puts
// there (the model's start): how many column pitches the fitted grid's middle
// (between grid columns 40 and 41, the middle row) lies along the columns of
// the outline's grid. The start's own error at the middle is small (its
// larger errors at the ends are of its step); holes punched half a pitch off
// register give about half a pitch. Only a grid held by holes across the
// card says where its middle is: NaN when the holes (centroids in scan
// pixels) span fewer than kGridOffOutlineSpan columns, or a grid spans no
// plane.
double GridOffOutline(const GridPlacement& outline, const GridPlacement& fitted,
                      const std::vector<RealPoint>& holes);
inline constexpr double kGridOffOutlineSpan = 40.0;

// A fitted grid this far off the outline's (in column pitches) may have
// settled on the neighbouring columns: every column is doubtful. Clean
// renders at 100-300 dpi, turned up to 2 degrees, lie 0.03-0.05 off; the
// archival cards of the tests, read right, up to 0.37; holes punched 0.45
// to 0.5 pitches off register (tessaro-punch --off-register) 0.42 to 0.51.
inline constexpr double kGridOffOutlineDoubt = 0.39;

// The reason given for such a card.
std::string GridOffOutlineReason(double columns);

class ColumnDoubt {
 public:
  // gridColumn 1..80; others are passed over.
  void DoubtColumn(int32_t gridColumn);
  bool IsDoubtful(int32_t gridColumn) const;
  // Card columns 1..lastColumn that are doubtful, ascending.
  std::vector<int32_t> CardColumns(int32_t lastColumn) const;

 private:
  std::array<bool, kGridColumns> doubtful_{};
};

// A black piece that failed the hole test and is not too small to matter
// (kept by the identification; the reading takes those inside its card).
// outline: pixels of the scan.
struct UnscreenedPiece {
  RealPoint start;            // a point of its outline (for ownership)
  double holeFraction = 0.0;  // its area over a hole's
  Jordan outline;
};

// A hole whose centroid lies this far from its cell's centre, in column
// pitches across the column, may belong to the neighbouring cell. Rendered
// clean cards at 100-600 dpi, turned up to 3 degrees, stay within 0.035
// column pitches of a grid fitted to their holes (bench/doubt_tables); the
// edge of the hole itself is 0.32 column pitches from the centre, half way to
// the next cell 0.5.
inline constexpr double kColumnOffsetDoubt = 0.25;
// The same for a grid that is the card model's start, placed by the card's
// outline alone (too few holes to fit it): the start's own error reaches
// 0.33 column pitches at the card's ends (-0.33 at column 1, +0.19 at column
// 72 on clean renders at 100-600 dpi, turned up to 3 degrees).
inline constexpr double kStartColumnOffsetDoubt = 0.4;

// Holes: each hole's centroid against its cell's centre (more than
// columnOffsetDoubt off across the column or too far off along it, or in no
// cell while lying over the grid), and two holes in one cell. holeCells:
// 1-based (column, row), (0, 0) none; centroids: the holes' centroids, same
// indices (entry 0 unused).
void DoubtHolePlacement(const GridPlacement& grid, const punten& holeCells,
                        const std::vector<RealPoint>& centroids, ColumnDoubt& doubt,
                        double columnOffsetDoubt = kColumnOffsetDoubt);

// Cells judged from their pixels (cells.measured): every cell whose
// decision is not beyond doubt, and every screened hole that lies in no cell
// but where a hole of a row or column just beyond the grid would lie (the
// grid may sit a whole pitch off). Print or dust merged with a hole moves
// its centroid and print may pass the hole screening, but the pixels of the
// cells show both, so the holes' placement is no evidence here.
void DoubtDecidedCells(const GridPlacement& grid, const CellDecisions& cells,
                       const punten& holeCells, const std::vector<RealPoint>& centroids,
                       ColumnDoubt& doubt);

// Pieces that no test settled. One that is not plain dust by size doubts
// every cell whose hole area its bounding box (in cell coordinates) reaches;
// smaller ones add up per cell (a speck of ground that split a hole leaves
// two fragments, each as small as dust), and a cell whose fragments together
// are no longer plain dust is doubtful.
void DoubtUnscreenedPieces(const GridPlacement& grid, const std::vector<UnscreenedPiece>& pieces,
                           ColumnDoubt& doubt);

// Whether the card outline runs at least kEdgeRunMillimetres along the
// picture's edge (width x height pixels, resolution pixels per mm).
bool TouchesPictureEdge(const Jordan& outline, double width, double height, double resolution);

// A card that touches the picture's edge: every column is doubtful. The
// edge cut the outline, and the grid's start along the card comes from the
// outline: every card cut off by 3 to 6 mm that was read at all settled a
// column off (bench/doubt_tables), so no column can be trusted.
void DoubtCutCard(ColumnDoubt& doubt);

// Whether a piece of this area, as a fraction of a hole's, is worth keeping
// as evidence at all.
bool WorthKeeping(double holeFraction);

}  // namespace tessaro
