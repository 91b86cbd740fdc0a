/*
 * Mirrors a grey picture by reversing each row of a copy, and finds a median tone by accumulating
 * histogram counts from dark to light.
 */
#include "image/grey_plane.h"

#include <algorithm>

namespace tessaro {

GreyPlane GreyPlane::Mirrored() const {
  GreyPlane m = *this;
  const auto w = static_cast<size_t>(width);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y)
    std::reverse(m.tone.begin() + static_cast<std::ptrdiff_t>(y * w),
                 m.tone.begin() + static_cast<std::ptrdiff_t>((y + 1) * w));
  return m;
}

int32_t MedianTone(const ToneHistogram& histogram) {
  int64_t total = 0;
  for (int64_t n : histogram) total += n;
  if (total == 0) return 0;
  int64_t seen = 0;
  for (int32_t t = 0; t < 256; ++t) {
    seen += histogram[static_cast<size_t>(t)];
    // Doubling avoids halving an odd total: single pixels at tones 10, 20 and 30 give 20, since 2
    // * 2 >= 3.
    if (2 * seen >= total) return t;
  }
  return 255;
}

}  // namespace tessaro
