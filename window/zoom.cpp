#include "window/zoom.h"

#include <algorithm>

namespace tessaro {

namespace {
// Scales this close to a step count as that step (a fitted scale that is
// a step up to rounding).
constexpr double kSameScale = 1e-9;
}  // namespace

double ZoomInStep(double zoom) {
  for (double step : kZoomSteps)
    if (step > zoom + kSameScale) return step;
  return kMaximumZoom;
}

double ZoomOutStep(double zoom) {
  double below = kMinimumZoom;
  for (double step : kZoomSteps)
    if (step < zoom - kSameScale) below = step;
  return below;
}

bool LargerThanView(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                    int32_t viewHeight) {
  return pictureWidth > viewWidth || pictureHeight > viewHeight;
}

double FitZoom(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth, int32_t viewHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return 1.0;
  const double zoom = std::min(static_cast<double>(viewWidth) / pictureWidth,
                               static_cast<double>(viewHeight) / pictureHeight);
  return std::clamp(zoom, kMinimumZoom, 1.0);
}

}  // namespace tessaro
