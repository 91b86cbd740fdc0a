// The printing on a card's front, as real cards carry it: the digits 0-9 in
// rows 0-9 of every column (centred on the hole positions, as on real forms),
// small column numbers under rows 0 and 9, field lines between some columns,
// the interpretation line (the card's text in 5 x 7 dot letters along the
// top edge, as a keypunch prints it) and a bold stamp (5 x 7 dot letters, strokes 0.025 in,
// 0.175 in high, turned a little) over some columns. Print may touch
// and overlap holes; where a hole is, there is no card to carry ink.
//
// Every mark is a small rectangle in the card's front frame (inches, x from
// the left edge, y down, see card_geometry.h). Ink darkens the card material
// of a pixel by the fraction of the pixel the marks cover (4 x 4 samples)
// times the card's ink; overlapping marks add up, to full darkness.
#pragma once

#include <vector>

#include "punch/card_geometry.h"
#include "punch/punch.h"

namespace tessaro::punch {

struct InkMark {
  double x = 0.0, y = 0.0;          // centre, front frame, inches
  double halfW = 0.0, halfH = 0.0;  // along the mark's own axes, inches
  double cosA = 1.0, sinA = 0.0;    // the mark's axes turned by this angle

  bool Covers(double px, double py) const;
};

// The marks the card's PrintSpec asks for (none when it asks for nothing).
std::vector<InkMark> FrontPrintMarks(const CardSpec& card);

// Darkens the coverage of the cards seen from the front by their print.
// placed[k] is page.cards[k] placed on the page.
void PrintFronts(const PageSpec& page, const std::vector<PlacedCard>& placed, CoverageImage& image);

}  // namespace tessaro::punch
