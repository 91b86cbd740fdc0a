// Index sort and the point operations of the geometry.
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"

namespace tessaro {

// keys[0..n] (index 0 ignored) -> integers[0..n]: entry 0 is 0, entries 1..n
// the indices 1..n in ascending order of key, equal keys in ascending index
// order. Same result as ranking by counting over every pair, in O(n log n).
// An empty keys array is taken as n = 0 and gives {0}. A NaN among keys[1..n]
// throws NumericError (it has no place in an order); infinities rank normally.
integers SortIndex(const std::vector<double>& keys);

// Signed angle in radians from the direction of P to that of Q, in (-pi, pi),
// positive from +x towards +y (clockwise on the screen, y down). 0 when the
// line through P and Q passes closer than 1.0 to the origin, or when P or Q
// is the origin.
double SweepAngle(RealPoint P, RealPoint Q);

// (P.x + k*D.x, P.y + k*D.y).
RealPoint ShiftPoint(RealPoint P, RealPoint D, int32_t k);

// (D.x*A.x - k*D.y*A.y, k*D.y*A.x + D.x*A.y): A turned by the direction D
// (k = +1) or by its mirror image (k = -1).
RealPoint TurnPoint(RealPoint A, RealPoint D, int32_t k);

}  // namespace tessaro
