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
    const int64_t c = x0 * y1 - x1 * y0;  // twice the signed area of the edge's triangle
    s0_ += c;
    sx_ += Wide{c} * (x0 + x1);
    sy_ += Wide{c} * (y0 + y1);
    sxx_ += Wide{c} * (x0 * (x0 + x1) + x1 * x1);
    syy_ += Wide{c} * (y0 * (y0 + y1) + y1 * y1);
    sxy_ += Wide{c} * (x0 * (2 * y0 + y1) + x1 * (y0 + 2 * y1));
  }

  // The edges of a traced outline, whose successive nodes lie at most 2
  // apart in each doubled coordinate: edge(x0, y0, x1, y1) gives the next
  // edge's ends and false after the last. Their terms are summed in 64 bits
  // a few edges at a time; an edge that is not such a step, or lies beyond
  // kNear, is taken by AddEdge.
  template <typename NextEdge>
  void AddOutline(NextEdge&& edge) {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Narrow n;
    int left = kChunk;
    while (edge(x0, y0, x1, y1)) {
      const int64_t dx = x1 - x0, dy = y1 - y0;
      if (static_cast<uint64_t>(dx + 2) > 4 || static_cast<uint64_t>(dy + 2) > 4 ||
          static_cast<uint64_t>(x0 + kNear) >= 2 * kNear ||
          static_cast<uint64_t>(y0 + kNear) >= 2 * kNear) [[unlikely]] {
        AddLongEdge(x0, y0, x1, y1);
        continue;
      }
      const int64_t c = x0 * dy - dx * y0;  // x0 y1 - x1 y0
      n.s0 += c;
      n.sx += c * (x0 + x1);
      n.sy += c * (y0 + y1);
      n.sxx += c * (x0 * (x0 + x1) + x1 * x1);
      n.syy += c * (y0 * (y0 + y1) + y1 * y1);
      n.sxy += c * (x0 * (2 * y0 + y1) + x1 * (y0 + 2 * y1));
      if (--left == 0) {
        Add(n);
        n = {};
        left = kChunk;
      }
    }
    Add(n);
  }

  // Area, Centroid and the three second moments about the centroid, then
  // PrincipalAxes, as Contour::ComputeAreaMoments fills them. Throws
  // NumericError for a zero area (as that does). False, with the block
  // untouched, when the final products would leave 128 bits, which no
  // polygon within the largest picture reaches.
  bool Fill(ShapeMoments& block) const;

 private:
  // A start within kNear (2^18) of the origin and a step of at most 2:
  // |c| <= 2^20, each term of sxx and syy under 2^20 * 3.001 * 2^36 and of
  // sxy under 2^20 * 6.001 * 2^36, so that kChunk of them stay within 62
  // bits. Every node of a picture within the largest side (doubled, under
  // 2^18) qualifies.
  static constexpr int64_t kNear = int64_t{1} << 18;
  static constexpr int kChunk = 8;

  [[gnu::noinline]] void AddLongEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    AddEdge(x0, y0, x1, y1);
  }

  struct Narrow {
    int64_t s0 = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  };
  void Add(const Narrow& n) {
    s0_ += n.s0;
    sx_ += n.sx;
    sy_ += n.sy;
    sxx_ += n.sxx;
    syy_ += n.syy;
    sxy_ += n.sxy;
  }

  Wide s0_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0;
};

// The area moments of `polygon` by LatticeSums when every point lies on the
// lattice within LatticeSums::kLargest: true. False, the block untouched,
// for any other polygon.
bool LatticeAreaMoments(const Jordan& polygon, ShapeMoments& block);

}  // namespace tessaro
