/*
 * Rounds by comparing the distance above the floor with one half.
 */
#include "base/rounding.h"

#include <cmath>

namespace tessaro {

int64_t RoundHalfEven(double value) {
  double lower = std::floor(value);
  double diff = value - lower;
  if (diff > 0.5) return static_cast<int64_t>(lower) + 1;
  if (diff < 0.5) return static_cast<int64_t>(lower);
  int64_t l = static_cast<int64_t>(lower);
  // A tie: -2.5 has floor -3, odd, so -2.
  return (l % 2 == 0) ? l : l + 1;
}

}  // namespace tessaro
