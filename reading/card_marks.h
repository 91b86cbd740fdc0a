// The marks of a card read: the grid dots (a cross at each cell decided
// punched) and the orange frames of the doubtful columns, as values in
// pixels of the picture read, for a front to draw at any scale (the window
// paints them as vectors over the picture, drawing/ sets their pixels for
// the --drawing PNG).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"
#include "image/raster.h"
#include "reading/cell_decisions.h"

namespace tessaro {

// The punch grid fitted to a card: the centre of cell (column i, row j),
// both from 0, is origin + i * columnStep + j * rowStep.
struct CardGrid {
  RealPoint origin, columnStep, rowStep;
};

// Doubtful columns are framed in orange (0x00BBGGRR), a colour the result
// drawing uses for nothing else.
inline constexpr Colour kDoubtColour = 0x0080FF;

// A punched cell's dot becomes a cross of this many pixels each way.
inline constexpr int32_t kPunchedMarkArm = 2;

// One cell's dot: its centre rounded to a pixel; punched: drawn as a cross.
struct GridMark {
  IntPoint at;
  bool punched = false;
};

// The corners of a doubtful column's frame, in order around it.
using DoubtFrame = std::array<RealPoint, 4>;

// A card's outline and the characters read over its columns are drawn in
// these colours; a doubtful column's character in kDoubtColour.
inline constexpr Colour kOutlineColour = 0xFF00FF;  // magenta
inline constexpr Colour kLabelColour = 0x8B0000;    // dark blue

// A character read, drawn upright on the screen, centred at `at` and
// `height` pixels tall (pixels of the picture the marks are in).
struct ColumnLabel {
  RealPoint at;
  double height = 0.0;
  std::string text;
  bool doubtful = false;
};

struct CardMarks {
  std::vector<GridMark> dots;  // every cell of the grid
  Colour dotColour = kBlack;
  std::vector<DoubtFrame> frames;
  Colour frameColour = kDoubtColour;
  std::vector<Jordan> outlines;  // the cards' traced outlines
  Colour outlineColour = kOutlineColour;
  std::vector<ColumnLabel> labels;
  Colour labelColour = kLabelColour;
  bool Empty() const { return dots.empty() && frames.empty() && outlines.empty() && labels.empty(); }
};

// The marks of a card: the grid's 80 x 12 cells, a cross where
// cells.measured and the cell is decided punched, and a frame around the
// cells of each grid column (1..80) in doubtColumns.
CardMarks CardMarksOf(const CardGrid& grid, const CellDecisions& cells,
                      const std::vector<int32_t>& doubtColumns);

// The dots alone: one at every cell's centre (column by column), a cross
// where cells.measured and the cell is decided punched.
std::vector<GridMark> GridMarksOf(const CardGrid& grid, const CellDecisions& cells);

// The frames alone: around the cells of each grid column (1..80) named.
std::vector<DoubtFrame> DoubtFramesOf(const CardGrid& grid, const std::vector<int32_t>& columns);

}  // namespace tessaro
