#include "image/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace tessaro {

Raster::Raster(int32_t width, int32_t height, Colour fill) {
  SetSize(width, height);
  std::fill(pixels_.begin(), pixels_.end(), fill);
}

void Raster::SetSize(int32_t width, int32_t height) {
  width_ = std::max<int32_t>(width, 0);
  height_ = std::max<int32_t>(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kWhite);
}

Colour Raster::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Raster::SetPixel(int32_t x, int32_t y, Colour colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour;
}

void Raster::MoveTo(int32_t x, int32_t y) {
  penX_ = x;
  penY_ = y;
}

// The line runs along its major axis one pixel per step, t = 0 .. n - 1 (the
// end point t = n is not set); the minor offset at step t is t * minor / n
// rounded to the nearest integer, halves away from the start, which is what
// the incremental midpoint algorithm produces. Only the steps whose major
// coordinate lies inside the raster are visited, so a line between far-away
// points costs at most one raster side; the arithmetic is in 128 bits, so no
// pair of 32-bit end points can overflow it.
void Raster::LineTo(int32_t x, int32_t y) {
  const int64_t x0 = penX_, y0 = penY_;
  penX_ = x;
  penY_ = y;
  const int64_t dx = static_cast<int64_t>(x) - x0;
  const int64_t dy = static_cast<int64_t>(y) - y0;
  const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = adx >= ady;
  const int64_t n = xMajor ? adx : ady;  // steps; 0 for a line of no length
  if (n == 0 || width_ == 0 || height_ == 0) return;
  const int64_t minor = xMajor ? ady : adx;
  const int64_t majorStart = xMajor ? x0 : y0;
  const int64_t minorStart = xMajor ? y0 : x0;
  const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t minorSign = (xMajor ? dy : dx) >= 0 ? 1 : -1;
  const int64_t majorLimit = (xMajor ? width_ : height_) - 1;

  // Steps whose major coordinate majorStart + majorSign * t is in 0..majorLimit.
  int64_t tFirst, tLast;
  if (majorSign > 0) {
    tFirst = -majorStart;
    tLast = majorLimit - majorStart;
  } else {
    tFirst = majorStart - majorLimit;
    tLast = majorStart;
  }
  tFirst = std::max<int64_t>(tFirst, 0);
  tLast = std::min<int64_t>(tLast, n - 1);
  for (int64_t t = tFirst; t <= tLast; ++t) {
    const __int128 num = static_cast<__int128>(2) * t * minor + n;
    const auto offset = static_cast<int64_t>(num / (static_cast<__int128>(2) * n));
    const int64_t a = majorStart + majorSign * t;
    const int64_t b = minorStart + minorSign * offset;
    const int64_t px = xMajor ? a : b;
    const int64_t py = xMajor ? b : a;
    if (px >= 0 && py >= 0 && px < width_ && py < height_) {
      pixels_[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)] =
          pen_;
    }
  }
}

void Raster::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour) {
  const int32_t left = std::max<int32_t>(x0, 0), right = std::min<int32_t>(x1, width_);
  const int32_t top = std::max<int32_t>(y0, 0), bottom = std::min<int32_t>(y1, height_);
  if (left >= right || top >= bottom) return;
  for (int32_t row = top; row < bottom; ++row) {
    auto begin = pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_;
    std::fill(begin + left, begin + right, colour);
  }
}

}  // namespace tessaro
