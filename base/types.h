// Shared value types of Tessaro.
//
// Index conventions:
//  - `integers` holding piece numbers or a sort result: index 0 carries no
//    piece and holds 0; pieces are 1..n.
//  - `kolom` of dimension n uses indices 1..n; index 0 is present and 0.
//  - `matrix` of dimension n has n + 1 rows of n + 1 entries; row 0 and
//    column 0 are never read and hold 0.
//  - `Jordan` is a closed polygon indexed from 0; the last point joins the first.
// Positions are in pixels of the scan: x to the right, y downward, pixel (x, y)
// covering the unit square from (x, y) to (x + 1, y + 1).
#pragma once

#include <cstdint>
#include <vector>

namespace tessaro {

using integers = std::vector<int32_t>;

struct RealPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const RealPoint&, const RealPoint&) = default;
};

using Jordan = std::vector<RealPoint>;

struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IntPoint&, const IntPoint&) = default;
};

using punten = std::vector<IntPoint>;
using kolom = std::vector<double>;
using matrix = std::vector<kolom>;

}  // namespace tessaro
