// Print on a card's front judged on the grey picture the scan was made from.
//
// The two-colour threshold is chosen for the holes (the ground seen through
// the card): a form printed in a light ink falls on the card's side of it and
// leaves the scan white, so a front looks like a back. On the grey picture
// the ink is still darker than the paper. The paper's tone is the upper
// quartile of the pixels in the rectangles of the unpunched cells (the
// digits of a form are printed on them and may cover half of a rectangle);
// a pixel is ink when it is darker than the paper by a share of the step
// from the paper to the scan's threshold, and by clearly more than the
// paper's own grain. A two-colour picture given as grey (tones 0 and 255)
// gives back exactly its black pixels. What the two-colour scan showed as
// print stays print.
//
// Cells, rectangles and coordinates as in reading/cell_decisions.h.
#pragma once

#include "image/grey_plane.h"
#include "reading/cell_decisions.h"

namespace tessaro {

// An ink pixel is darker than the paper by at least this share of the step
// from the paper's tone to the scan's threshold: the strokes of a light
// print (about 150-200 on paper at 252, holes at 10 and a threshold about
// 130) keep their middle, the grain of the paper stays out.
inline constexpr double kInkShareOfStep = 0.4;
// ... and by at least this many times the paper's grain (how far the tone
// at 0.9 of the unpunched cells' pixels lies above the paper's: about 0.6
// of the noise's standard deviation).
inline constexpr double kInkGrains = 6.0;

// The ink tone limit found for a card: tones at or below it are ink.
struct InkLimit {
  bool found = false;  // false: no unpunched cell with pixels inside the picture
  int32_t paper = 0;   // the paper's tone
  int32_t grain = 0;   // the paper's grain
  int32_t ink = 0;     // tones at or below this are ink
};

// Raises cells.printFill of every unpunched cell to the share of its
// rectangle's pixel centres (those inside the picture) that are ink on the
// grey picture, where that is more. Does nothing
// when the cells were not measured. The grid (origin, steps) is the one the
// cells were measured on, in the grey picture's pixels.
InkLimit MeasurePrintOnGrey(const GreyPlane& grey, RealPoint origin, RealPoint columnStep,
                            RealPoint rowStep, CellDecisions& cells);

}  // namespace tessaro
