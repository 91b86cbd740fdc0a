// Area moments of a polygon whose corners lie on the half-pixel lattice:
// every coordinate a multiple of 0.5, as on every traced outline (its nodes
// are midpoints of pixel edges) and every outline the compression keeps.
//
// The moments are sums over the edges of polynomials in the corners'
// coordinates. On the lattice the doubled coordinates are integers, so the
// sums are kept exactly in 128-bit integers and each field of the result is
// the exact value rounded once or twice at the end: the same numbers whatever
// the first corner and the order of the edges, and no cancellation when the
// second moments are taken about the centroid. Units as in shape/contour.h:
// pixels, x right, y down.
//
// The sums are Green's line integrals along y: the integral of f over the
// region is that of F dy round its outline, F(x, y) the integral of f along
// x. An edge along x adds nothing, which spares a third of a traced
// outline's edges; an edge along y has a constant x.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "shape/contour.h"

namespace tessaro {

class LatticeSums {
 public:
  __extension__ typedef __int128 Wide;

  // Doubled coordinates (2x, 2y) are taken up to this magnitude: ten times
  // the largest picture side. Within it no sum of up to 2^31 edges leaves
  // 128 bits.
  static constexpr int64_t kLargest = int64_t{1} << 21;

  // The edge from (x0, y0) to (x1, y1), in doubled coordinates within
  // kLargest.
  void AddEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dy = y1 - y0;
    if (dy == 0) return;
    const Wide d{dy};
    s0_ += d * (x0 + x1);
    sx_ += d * (x0 * (x0 + x1) + x1 * x1);
    sy_ += d * (x0 * (2 * y0 + y1) + x1 * (y0 + 2 * y1));
    sxx_ += Wide{dy * (x0 + x1)} * (x0 * x0 + x1 * x1);
    syy_ += d * (Wide{3 * x0 + x1} * (y0 * y0) + Wide{2 * (x0 + x1)} * (y0 * y1) +
                 Wide{x0 + 3 * x1} * (y1 * y1));
    sxy_ += d * (Wide{y0} * (x0 * (3 * x0 + 2 * x1) + x1 * x1) +
                 Wide{y1} * (x0 * x0 + x1 * (2 * x0 + 3 * x1)));
  }

  // The outline of linked nodes from nodes[start] round to it again (a node
  // has fields x, y in doubled coordinates within kLargest and next, the
  // index of the following node), as the trace links them. Successive edges
  // of one direction are summed as one: a traced outline is mostly straight
  // runs of steps between pixel-edge midpoints, and an edge along x adds
  // nothing.
  template <typename Node>
  void AddCycle(const Node* nodes, int64_t start) {
    CycleWalk<Node> walk(nodes, start);
    while (walk.Step(*this)) {
    }
  }

  // The same for two outlines at once, into a and b: the two walks are
  // independent chains of loads, which the processor overlaps (each step of
  // one waits for its node to load).
  template <typename Node>
  static void AddCycles(const Node* nodes, int64_t startA, int64_t startB, LatticeSums& a,
                        LatticeSums& b) {
    CycleWalk<Node> walkA(nodes, startA), walkB(nodes, startB);
    bool moreA = true, moreB = true;
    while (moreA && moreB) {
      moreA = walkA.Step(a);
      moreB = walkB.Step(b);
    }
    while (moreA) moreA = walkA.Step(a);
    while (moreB) moreB = walkB.Step(b);
  }

  // Area, Centroid and the three second moments about the centroid, then
  // PrincipalAxes, as Contour::ComputeAreaMoments fills them. Throws
  // NumericError for a zero area (as that does). False, with the block
  // untouched, when the final products would leave 128 bits, which no
  // polygon within the largest picture reaches.
  bool Fill(ShapeMoments& block) const;

 private:
  // A walk round linked nodes, a straight run at a time.
  template <typename Node>
  struct CycleWalk {
    CycleWalk(const Node* all, int64_t start)
        : nodes(all), first(all + start), at(first), runX(at->x), runY(at->y), x0(runX), y0(runY) {}

    // Goes on to the next node, adding the run that ends where the direction
    // changes; false once back at the first node, the last run added.
    [[gnu::always_inline]] bool Step(LatticeSums& sums) {
      at = nodes + at->next;
      const int64_t x1 = at->x, y1 = at->y;
      if (x1 - x0 != stepX || y1 - y0 != stepY) {
        sums.AddRun(runX, runY, x0, y0);
        runX = x0;
        runY = y0;
        stepX = x1 - x0;
        stepY = y1 - y0;
      }
      x0 = x1;
      y0 = y1;
      if (at != first) return true;
      sums.AddRun(runX, runY, x0, y0);
      return false;
    }

    const Node* nodes;
    const Node* first;
    const Node* at;
    int64_t runX, runY;  // where the current run began
    int64_t x0, y0;
    int64_t stepX = 0, stepY = 0;  // the run's step
  };

  // A straight edge: one along x adds nothing, one along y has simpler
  // terms (those of AddEdge with x1 = x0, (y0 + y1) dy = y1^2 - y0^2 and
  // (y0^2 + y0 y1 + y1^2) dy = y1^3 - y0^3).
  [[gnu::noinline]] void AddRun(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (y1 == y0) return;
    if (x1 != x0) {
      AddEdge(x0, y0, x1, y1);
      return;
    }
    const int64_t dy = y1 - y0, xx = x0 * x0;
    const int64_t squares = dy * (y1 + y0);
    const Wide cubes = Wide{y1 * y1} * y1 - Wide{y0 * y0} * y0;
    s0_ += Wide{2 * x0} * dy;
    sx_ += Wide{3 * xx} * dy;
    sy_ += Wide{3 * x0} * squares;
    sxx_ += Wide{4 * xx} * x0 * dy;
    syy_ += Wide{4 * x0} * cubes;
    sxy_ += Wide{6 * xx} * squares;
  }

  Wide s0_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0;
};

// The area moments of `polygon` by LatticeSums when every point lies on the
// lattice within LatticeSums::kLargest: true. False, the block untouched,
// for any other polygon.
bool LatticeAreaMoments(const Jordan& polygon, ShapeMoments& block);

}  // namespace tessaro
