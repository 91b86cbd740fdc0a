// The contour trace written the plain way, for comparison with the fast one
// (tests and the fuzz target).
#pragma once

#include <vector>

#include "image/piece_store.h"
#include "image/scan.h"

namespace tessaro::testing {

// The trace written the plain way, vertex by vertex through PixelIsBlack,
// with the search-based linking: what the whole-word passes must reproduce
// record for record.
struct ReferenceTrace {
  // Entry 0 is a filler, so numbering starts at 1 and a next of 0 can mean "not linked". While the
  // trace is built, segment i has its start at 2i-1 and its end at 2i; afterwards only entries 1
  // to nodeCount hold vertices.
  std::vector<ContourNode> nodes{ContourNode{}};
  int32_t nodeCount = 0;
  // Entry 0 is a filler; after it comes the lowest vertex number of each contour, in ascending
  // order.
  integers pieces;
  int32_t blackPixels = 0;

  explicit ReferenceTrace(const Scan& scan) {
    // Start and end midpoints per block code, as letters.
    static const char* const kTable[16] = {"",   "RB",   "BL", "RL", "TR", "TB", "TLBR", "TL",
                                           "LT", "RTLB", "BT", "RT", "LR", "LB", "BR",   ""};
    // Everything outside the picture is black, so a white area that touches the edge still gets a
    // closed contour.
    auto black = [&scan](int32_t x, int32_t y) {
      return x < 0 || y < 0 || x >= scan.ScanWidth || y >= scan.ScanHeight ||
             scan.PixelIsBlack(x, y);
    };
    // Coordinates are doubled to keep half-pixel midpoints whole. For x = 3, y = 5 the letters T,
    // B, L and R give (6,9), (6,11), (5,10) and (7,10). The R of one block equals the L of the
    // next, which is what the linking depends on.
    auto at = [](char m, int32_t x, int32_t y) {
      switch (m) {
        case 'T':
          return ContourNode{2 * x, 2 * y - 1, 0};
        case 'B':
          return ContourNode{2 * x, 2 * y + 1, 0};
        case 'L':
          return ContourNode{2 * x - 1, 2 * y, 0};
        default:
          return ContourNode{2 * x + 1, 2 * y, 0};
      }
    };
    // Blocks sit on pixel corners, so there is one more of them than pixels in each direction.
    for (int32_t y = 0; y <= scan.ScanHeight; ++y) {
      for (int32_t x = 0; x <= scan.ScanWidth; ++x) {
        // Only the lower right pixel white gives 8 + 4 + 2 = 14, hence "BR": up from below and out
        // to the right, with black on the left hand. Codes 6 and 9 yield two segments, each
        // cutting off one white pixel, so diagonal black pixels join and diagonal white ones do
        // not.
        const int code = (black(x - 1, y - 1) ? 8 : 0) + (black(x, y - 1) ? 4 : 0) +
                         (black(x - 1, y) ? 2 : 0) + (black(x, y) ? 1 : 0);
        // Each pixel is counted once, as the lower right one of its block; the range test drops
        // the extra column and row.
        if (x < scan.ScanWidth && y < scan.ScanHeight && scan.PixelIsBlack(x, y)) ++blackPixels;
        for (const char* s = kTable[code]; *s != 0; s += 2) {
          nodes.push_back(at(s[0], x, y));
          nodes.push_back(at(s[1], x, y));
        }
      }
    }
    const int32_t n = nodeCount = static_cast<int32_t>(nodes.size() / 2);
    auto same = [](const ContourNode& a, const ContourNode& b) { return a.x == b.x && a.y == b.y; };
    for (int32_t i = 1; i <= n; ++i) {
      // Both ends may already have been linked from an earlier segment's search, so only later
      // segments need to be looked at.
      if (nodes[2 * i - 1].next > 0 && nodes[2 * i].next > 0) continue;
      for (int32_t j = i + 1; j <= n; ++j) {
        bool matched = false;
        if (same(nodes[2 * i], nodes[2 * j - 1])) {
          nodes[2 * i].next = j;
          nodes[2 * j - 1].next = i;
          matched = true;
        }
        if (same(nodes[2 * j], nodes[2 * i - 1])) {
          nodes[2 * j].next = i;
          nodes[2 * i - 1].next = j;
          matched = true;
        }
        if (matched && nodes[2 * i - 1].next != 0 && nodes[2 * i].next != 0) break;
      }
    }
    // The end node of each segment is kept, since its next is the number of the following segment.
    // Going upwards is necessary: entry 2k is read before anything is written over it.
    for (int32_t k = 1; k <= n; ++k) nodes[k] = nodes[2 * k];
    std::vector<bool> flag(n + 1, false);
    pieces.push_back(0);
    for (int32_t k = 1; k <= n; ++k) {
      if (flag[k]) continue;
      pieces.push_back(k);
      // Contours are closed, so the walk stops when it comes back to k.
      for (int32_t c = k; !flag[c]; c = nodes[c].next) flag[c] = true;
    }
  }
};

}  // namespace tessaro::testing
