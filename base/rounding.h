// Rounding to an integer everywhere in Tessaro: nearest integer, halves to
// the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
#pragma once

#include <cstdint>

namespace tessaro {

// The value must be finite and within the range of int64_t.
int64_t RoundHalfEven(double value);

}  // namespace tessaro
