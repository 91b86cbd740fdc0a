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

}  // namespace tessaro
