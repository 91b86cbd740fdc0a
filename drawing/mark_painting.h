// A card's marks (reading/card_marks.h) as pixels on a shown picture: the
// grid dots (a cross at each cell decided punched) and the doubt frames.
// Drawing the same marks in white takes them off again. Coordinates are
// pixels of the picture the card was read in.
#pragma once

#include <cstdint>
#include <vector>

#include "drawing/shown_picture.h"
#include "reading/card_marks.h"
#include "reading/cell_decisions.h"

namespace tessaro {

// A dot at every cell's centre; a cross where cells.measured and the cell
// is decided punched. Nothing when the picture shows no pixels.
void DrawGridDots(const CardGrid& grid, const CellDecisions& cells, Colour colour,
                  ShownPicture& picture);

// A frame around the cells of each grid column (1..80) named.
void DrawDoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns, Colour colour,
                     ShownPicture& picture);

// The marks' dots and frames, in their own colours.
void DrawCardMarks(const CardMarks& marks, ShownPicture& picture);

}  // namespace tessaro
