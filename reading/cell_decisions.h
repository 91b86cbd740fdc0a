// Every cell of a fitted punch grid judged from the scan's pixels.
//
// A cell's hole rectangle (0.055 in across the column, 0.125 in along it, the
// punched hole's size) is centred on the cell's grid point and laid along the
// grid's column and row steps, so it turns and scales with the fitted grid.
// Its fill is the fraction of the scan pixels whose centres lie inside it
// that are black (hole-coloured: the ground seen through the card). A cell is
// punched when its fill reaches kPunchedFill, whatever pieces the trace made
// of it: a hole merged with print or dust is still open, and print that
// passed the hole screening beside a cell does not open it.
//
// Coordinates are those of the outlines: pixel (x, y) covers [x, x+1) x
// [y, y+1), y down. Cells are indexed by grid column index i (0..79) and row
// index j (0..11) as in shape/grid.h. Pure data and functions: no state.
#pragma once

#include <array>
#include <cstdint>

#include "base/types.h"
#include "image/scan.h"
#include "shape/grid.h"

namespace tessaro {

// The hole rectangle in grid steps: 0.055 in of the 0.087 in column pitch,
// 0.125 in of the 0.25 in row pitch.
inline constexpr double kHoleWidthInColumnSteps = 0.055 / 0.087;
inline constexpr double kHoleHeightInRowSteps = 0.125 / 0.25;

// A cell is punched when at least this fraction of its hole rectangle is
// black. Open holes on real and rendered cards fill 0.75 - 1.0 of the
// rectangle (less where the grid sits a pixel off or the scan's threshold
// shrank the hole); the printed digits, numbers and field lines of a front
// fill at most about 0.45 and a bold stamp between holes less; dust touching a
// hole leaves it near 1. The middle of the gap leaves room on both sides.
inline constexpr double kPunchedFill = 0.6;

struct CellDecisions {
  static constexpr int kCells = kGridColumns * kGridRows;
  static constexpr int Index(int i, int j) { return i * kGridRows + j; }

  bool measured = false;             // false: no grid to measure with
  std::array<float, kCells> fill{};  // black fraction of each hole rectangle, 0..1
  std::array<bool, kCells> punched{};

  float Fill(int i, int j) const { return fill[static_cast<size_t>(Index(i, j))]; }
  bool Punched(int i, int j) const { return punched[static_cast<size_t>(Index(i, j))]; }
  int PunchedCount() const;
};

// Measures every cell of the grid (cell (i, j) at origin + i*columnStep +
// j*rowStep) on the scan and decides it. Pixels outside the picture count as
// black, as the trace counts them. Not measured when the steps are
// degenerate (parallel, or a rectangle smaller than a pixel).
CellDecisions DecideCells(const Scan& scan, RealPoint origin, RealPoint columnStep,
                          RealPoint rowStep);

}  // namespace tessaro
