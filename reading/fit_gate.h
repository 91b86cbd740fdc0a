// The fit gate: a card whose model fit scores below this length cannot be
// read. The score is a length of the card's outline near the cut corner, so
// it grows with the resolution; the gate is therefore a length in
// millimetres, the 10 pixels it always was at 150 dpi. Resolutions are in
// pixels per millimetre.
#pragma once

namespace tessaro {

// 10 pixels at 150 dpi: 10 * 25.4 / 150 mm.
inline constexpr double kMinimumFitScoreMm = 10.0 * 25.4 / 150.0;

// The gate in pixels at a scan's resolution. A scan without a usable
// resolution (0 or less, or not a number) keeps the fixed 10 pixels.
inline double MinimumFitScore(double pixelsPerMm) {
  constexpr double kFixedPixels = 10.0;
  return pixelsPerMm > 0.0 ? kMinimumFitScoreMm * pixelsPerMm : kFixedPixels;
}

}  // namespace tessaro
