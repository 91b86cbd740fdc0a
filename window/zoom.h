// The scales the picture is shown at: screen pixels per scan pixel. Zoom in
// and out go through a fixed ladder of steps (so that in, then out, comes
// back to the same scale, and 100 % is always on it); fitting chooses the
// largest scale, never above 1, at which the whole picture fits the view.
#pragma once

#include <cstdint>

namespace tessaro {

inline constexpr double kZoomSteps[] = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6,
                                        0.25,     1.0 / 3,  0.5,      2.0 / 3,  1.0,     1.5,
                                        2.0,      3.0,      4.0,      6.0,      8.0};
inline constexpr double kMinimumZoom = kZoomSteps[0];
inline constexpr double kMaximumZoom = 8.0;

// The next step above / below the scale (a scale between steps, after a fit,
// goes to the nearest step in that direction); the ends stay where they are.
double ZoomInStep(double zoom);
double ZoomOutStep(double zoom);

// Whether a picture of this size needs scrolling in a view of this size.
bool LargerThanView(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth,
                    int32_t viewHeight);

// The largest scale <= 1 that shows the whole picture in the view, at least
// kMinimumZoom; 1 for an empty picture or view.
double FitZoom(int32_t pictureWidth, int32_t pictureHeight, int32_t viewWidth, int32_t viewHeight);

}  // namespace tessaro
