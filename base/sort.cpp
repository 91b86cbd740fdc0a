#include "base/sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "base/errors.h"

namespace tessaro {

integers SortIndex(const std::vector<double>& keys) {
  // An empty key array is taken as n = 0: only the unused entry 0.
  if (keys.size() <= 1) return integers{0};
  const size_t n = keys.size() - 1;
  if (n > static_cast<size_t>(INT32_MAX)) throw NumericError("SortIndex: too many keys");
  // A NaN key has no place in an order: ranking it by counting gives
  // colliding places, and as a sort comparison it would break the ordering
  // that std::stable_sort relies on. Infinite keys order normally.
  for (size_t i = 1; i <= n; ++i) {
    if (std::isnan(keys[i]))
      throw NumericError("SortIndex: key " + std::to_string(i) + " is not a number");
  }
  integers result(n + 1);
  std::iota(result.begin() + 1, result.end(), 1);
  result[0] = 0;
  // Ranking by counting puts the later index after the earlier one when the
  // keys are equal; a stable sort on ascending indices with "<" gives that
  // very order in O(n log n).
  std::stable_sort(result.begin() + 1, result.end(), [&keys](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
  return result;
}

double SweepAngle(RealPoint P, RealPoint Q) {
  const double cross = P.x * Q.y - Q.x * P.y;
  const double gap = std::sqrt((Q.x - P.x) * (Q.x - P.x) + (Q.y - P.y) * (Q.y - P.y));
  // |cross| / gap is the distance from the origin to the line through P and
  // Q; a line closer than 1.0 contributes no angle. This also covers P and Q
  // on opposite sides of the origin, where the half-angle form below would
  // divide by zero.
  if (gap > std::fabs(cross)) return 0.0;
  const double lengthP = std::sqrt(P.x * P.x + P.y * P.y);
  const double lengthQ = std::sqrt(Q.x * Q.x + Q.y * Q.y);
  if (lengthP == 0.0 || lengthQ == 0.0) return 0.0;
  const RealPoint u{P.x / lengthP, P.y / lengthP};
  const RealPoint v{Q.x / lengthQ, Q.y / lengthQ};
  const RealPoint w{u.x + v.x, u.y + v.y};  // the bisector of u and v
  // Half-angle form: the angle from u to w is half the angle from u to v.
  return 2.0 * std::atan((u.x * w.y - w.x * u.y) / (u.x * w.x + u.y * w.y));
}

RealPoint ShiftPoint(RealPoint P, RealPoint D, int32_t k) {
  const double f = static_cast<double>(k);
  return RealPoint{P.x + f * D.x, P.y + f * D.y};
}

RealPoint TurnPoint(RealPoint A, RealPoint D, int32_t k) {
  const double f = static_cast<double>(k);
  return RealPoint{D.x * A.x - f * D.y * A.y, f * D.y * A.x + D.x * A.y};
}

}  // namespace tessaro
