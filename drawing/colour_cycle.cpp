/*
 * Steps a position through 1, 2, 3 and round again, looking up its colour.
 */
#include "drawing/colour_cycle.h"

namespace tessaro {

namespace {
constexpr Colour kColours[4] = {0, kRed, kLime, kBlue};  // positions 1..3
}  // namespace

Colour ColourCycle::Next() {
  position_ = (position_ % 3) + 1;
  return kColours[position_];
}

}  // namespace tessaro
