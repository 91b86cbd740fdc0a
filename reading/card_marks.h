// The marks of a card read, drawn on a shown picture: the grid dots (a cross
// at each cell decided punched) and the orange frames of the doubtful
// columns. Coordinates are pixels of the picture read; drawing the same
// marks in white takes them off again.
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "reading/cell_decisions.h"
#include "reading/shown_picture.h"

namespace tessaro {

// The punch grid fitted to a card: the centre of cell (column i, row j),
// both from 0, is origin + i * columnStep + j * rowStep.
struct CardGrid {
  RealPoint origin, columnStep, rowStep;
};

// A dot at every cell's centre; a cross where cells.measured and the cell
// is decided punched. Nothing when the picture shows no pixels.
void DrawGridDots(const CardGrid& grid, const CellDecisions& cells, Colour colour,
                  ShownPicture& picture);

// A frame around the cells of each grid column (1..80) named.
void DrawDoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns, Colour colour,
                     ShownPicture& picture);

}  // namespace tessaro
