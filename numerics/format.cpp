/*
 * Formats in two passes, measuring first, so that long results are not cut.
 */
#include "numerics/format.h"

#include <cstdio>
#include <vector>

namespace tessaro {

std::string FormatFixed(double value, int width, int decimals) {
  int n = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
  // One char more for the terminating null.
  std::vector<char> buf(static_cast<size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), "%*.*f", width, decimals, value);
  return std::string(buf.data(), static_cast<size_t>(n));
}

}  // namespace tessaro
