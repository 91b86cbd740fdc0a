// Weighted normal equations of the punch grid fit. Six parameters, in order:
// GridOrigin.x, ColumnStep.x, RowStep.x, GridOrigin.y, ColumnStep.y,
// RowStep.y (indices 1..6 of a 7 x 7 matrix and a 7-entry kolom; index 0 is 0).
// The cell of column index i (0..79), row index j (0..11) lies at
// GridOrigin + i*ColumnStep + j*RowStep, in pixels.
#pragma once

#include "base/types.h"
#include "shape/contour.h"
#include "shape/likelihood.h"

namespace tessaro {

inline constexpr int kGridColumns = 80;
inline constexpr int kGridRows = 12;

// Inclusive ranges of column and row indices (empty where lo > hi).
struct CellRange {
  int iLo = 0, iHi = kGridColumns - 1;
  int jLo = 0, jHi = kGridRows - 1;
};

// The cells outside which the hole's likelihood (after SetShape) is
// certainly exactly 0 for this grid; the whole grid when no bound can be
// trusted (degenerate holes or grids).
CellRange NonZeroCells(const Schuine& hole, RealPoint GridOrigin, RealPoint ColumnStep,
                       RealPoint RowStep);

// holes: area blocks from index 1 (index 0 unused). Returns the total weight
// of all holes over all cells. Cells where a hole's likelihood is exactly 0
// are skipped without being evaluated; the sums equal the full loop's.
double GridSystem(const momenten& holes, RealPoint GridOrigin, RealPoint ColumnStep,
                  RealPoint RowStep, matrix& m, kolom& k, Trace trace);

}  // namespace tessaro
