// The bounding box of an outline's vertices, for tests that probe points
// around an outline. Pixels, x right, y down.
#pragma once

#include <algorithm>

#include "base/types.h"

namespace tessaro::testing {

struct OutlineBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;  // empty for no vertices
};

inline OutlineBox BoxOf(const Jordan& outline) {
  OutlineBox b;
  for (const RealPoint& p : outline) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

}  // namespace tessaro::testing
