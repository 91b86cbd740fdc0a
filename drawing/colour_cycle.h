// The colours the result drawing gives the pieces, owner group by owner
// group: red, lime, blue, and round again. A window goes on where its last
// drawing stopped, so that the next Process shows the next colours.
#pragma once

#include "image/raster.h"

namespace tessaro {

class ColourCycle {
 public:
  // position: the colour taken last (1..3), or 0 before the first.
  explicit ColourCycle(int position = 0) : position_(position) {}
  // Steps on and gives the colour there.
  Colour Next();
  int Position() const { return position_; }

 private:
  int position_;
};

}  // namespace tessaro
