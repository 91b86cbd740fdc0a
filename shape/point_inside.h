// The winding test of Contour::PointInContour for many points against one
// outline, with the very same answers at a fraction of the cost.
//
// PointInContour sums the angles the edges sweep as seen from the point,
// leaving out every edge whose line passes within 1.0 of it (base/sort.h,
// SweepAngle), and says inside when the sum exceeds pi. That sum is the
// winding number times 2 pi less the angles of the edges left out, up to
// rounding. Here the winding number is counted exactly by crossings (the
// outlines of a trace have half-pixel coordinates, so their products are
// exact in doubles) and only the left-out edges take an arctangent. Where
// that estimate lies within its rounding bound of pi, where the point lies
// on the outline, or where the coordinates are not exact half pixels, the
// angles are summed as PointInContour sums them.
//
// Units are pixels, x right, y down, as in shape/contour.h.
#pragma once

#include <cstddef>

#include "base/types.h"

namespace tessaro {

class PointInside {
 public:
  // Keeps a copy of the outline.
  explicit PointInside(const Jordan& polygon);

  // Contour{polygon}.PointInContour(t), for every t.
  bool Contains(RealPoint t) const;

 private:
  bool SummedAngles(RealPoint t) const;

  Jordan polygon_;
  bool exact_ = false;  // every coordinate a half pixel within kExactReach
  double margin_ = 0.0;
};

}  // namespace tessaro
