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
// The edges come in runs of consecutive edges with a bounding box each. A
// run whose box lies far from the point only bounds the angles of its
// left-out edges (an edge far away whose line passes within 1.0 of the point
// is seen nearly end on) and counts its crossings only when its box spans the
// point's row; the estimate must then clear pi by those bounds too, and when
// it does not, every edge is counted as above.
//
// Units are pixels, x right, y down, as in shape/contour.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"

namespace tessaro {

class PointInside {
 public:
  // Keeps a copy of the outline.
  explicit PointInside(const Jordan& polygon);

  // Contour{polygon}.PointInContour(t), for every t.
  bool Contains(RealPoint t) const;

 private:
  // Edges first..end-1 of path_, in order, with their end points' box.
  struct Run {
    RealPoint lo, hi;
    double length = 0.0;        // the sum of the edges' lengths, rounded up
    double halfLongest2 = 0.0;  // half the longest edge's squared length
    size_t first = 0, end = 0;
  };

  bool SummedAngles(RealPoint t) const;
  // Every edge counted, as the runs' test does for a near run.
  bool CountedEdges(RealPoint t) const;
  // Adds the crossings of edges first..end-1 to winding and the angles of
  // those left out to leftOut; false when t lies on one of them.
  bool CountEdges(size_t first, size_t end, RealPoint t, int64_t& winding, double& leftOut) const;
  // The crossings alone.
  int64_t Crossings(size_t first, size_t end, RealPoint t) const;

  // The outline's last point, then all its points in order: edge k runs from
  // path_[k] to path_[k + 1], in the order PointInContour sums them.
  Jordan path_;
  std::vector<Run> runs_;
  bool exact_ = false;  // every coordinate a half pixel within kExactReach
  double margin_ = 0.0;
};

}  // namespace tessaro
