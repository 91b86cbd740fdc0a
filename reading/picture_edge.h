// A card cut off by the picture's edge (a duplex scanner crops at the card;
// a card laid past the glass): its holes fix the grid's pitch and turn, but
// only the card's sides that lie inside the picture fix which column and
// which row is which. Such a card is read when every side inside the picture
// sits where a standard card has it from the fitted grid, one side at least
// across the columns and one across the rows; its columns with a cell
// reaching past the picture are then reported as outside.
//
// Frames: pixels of the scan (outline points, picture width and height);
// grid cells as in column_doubt.h (u along columns, v along rows, cell
// (i, j) centred at u = i, v = j).
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "reading/column_doubt.h"

namespace tessaro {

// The reason given for a card with columns outside the picture.
inline constexpr const char* kOutsidePicture = "columns outside the picture";

// The card's sides in grid cells: u of the sides beyond grid columns 0 and
// 79, v of the sides beyond grid rows 0 (row 9) and 11 (row 12).
struct CardSides {
  double uLow = 0.0, uHigh = 0.0, vLow = 0.0, vHigh = 0.0;
};

// A standard card's sides in the cells of its grid, seen from the back.
CardSides StandardSides();
// The same sides in the grid turned by half a turn (reading/orientation.h).
CardSides HalfTurned(const CardSides& sides);

struct CutCardJudgement {
  // Every side of the outline inside the picture lies where the grid puts
  // the card's, one at least in each direction.
  bool registered = false;
  // 1-based grid columns with a cell rectangle reaching past the picture.
  std::vector<int32_t> outsideGridColumns;
};

// outline: the card's outline in scan pixels; width, height: the picture's.
CutCardJudgement JudgeCutCard(const Jordan& outline, const GridPlacement& grid,
                              const CardSides& card, double width, double height);

// How many column steps the holes, on the average, lie from the grid columns
// they are read in, where the card's side nearer them puts the columns: a
// grid fitted to holes that span few columns slides along the card as easily
// by a column as by none, and the outline's own grid is placed by a model
// whose column pitch is rounded; only a side says which column is which.
// NaN when the grid spans no plane or there is no hole.
double NearSideOffset(const Jordan& outline, const GridPlacement& grid, const CardSides& card,
                      const std::vector<RealPoint>& holes);

}  // namespace tessaro
