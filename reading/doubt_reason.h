// Why a reading is in doubt, as values: the reading records them, the fronts
// word them (reading/messages.h), so a reason is told apart without its text.
#pragma once

#include <cstdint>

namespace tessaro {

// Why a card as a whole is in doubt.
enum class CardDoubt : uint8_t {
  OrientationNotSure,   // no clear cut corner, and the code does not decide
  OrientationDisputed,  // cut corner, code and print disagree on which way up
  SideNotSure,          // read as a front, but no print shows it is one
  SideDisputed,         // the print shows a front, the cut corner a back
  OutsidePicture,       // columns lie past the picture's edge
  TouchesEdge,          // the outline runs along the picture's edge
  GridOffOutline,       // the grid fitted to the holes lies off the outline's
};

// Why one column is doubtful; the first of these that applies.
enum class ColumnDoubtReason : uint8_t {
  None,            // not doubtful
  WholeCard,       // no column of the card is sure (cut card, grid off the outline)
  OutsidePicture,  // its cells lie past the picture's edge
  Holes,           // a hole, a cell's pixels or a piece leave a cell unsettled
  Unknown,         // its punches are in no entry of the code table
};

}  // namespace tessaro
