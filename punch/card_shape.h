// Cards whose outline differs from the standard one, for trials of the
// reader's orientation evidence: the corner cut on the other top corner or
// missing, rounded uncut corners, and a dark mark on the corner diagonal to
// the standard cut (a scanner sees it as ground, like a second cut).
// Inches, in the card's FRONT frame of card_geometry.h (x from the left edge,
// y from the top edge down); the standard cut is at the front's upper left.
#pragma once

namespace tessaro::punch {

enum class CornerCut {
  Standard,        // front upper left (upper right seen from the back)
  OtherTopCorner,  // front upper right
  None,
};

struct CardShape {
  CornerCut cut = CornerCut::Standard;
  double cornerRadiusIn = 0.0;  // radius of every uncut corner; 0: square corners
  bool cornerMark = false;      // a dark cut-shaped mark on the front's lower right corner

  bool IsStandard() const {
    return cut == CornerCut::Standard && cornerRadiusIn <= 0.0 && !cornerMark;
  }
};

// Signed depth of a front-frame point inside the shaped outline: the distance
// to the outline inside, negative outside (then at least as far from the card
// as the value says, which is what the renderer's pixel classing needs).
double ShapedOutlineDepth(const CardShape& shape, double x, double y);

}  // namespace tessaro::punch
