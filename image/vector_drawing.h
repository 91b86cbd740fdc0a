// A drawing kept as outlines instead of pixels: a white page of the scan's
// size with polylines in colours over it. A window paints it at any scale
// without a page-sized colour raster; Render gives the pixels the raster
// drawing (Raster::MoveTo / LineTo) would have given, for saving and tests.
//
// Coordinates are pixels of the scan (x right, y down). A stroke moves to
// its first point and draws a line to each following one, without setting
// the last point itself (Raster::LineTo).
#pragma once

#include <cstdint>
#include <vector>

#include "base/types.h"
#include "image/raster.h"

namespace tessaro {

struct Stroke {
  Colour colour = kBlack;
  std::vector<IntPoint> points;
};

struct VectorDrawing {
  int32_t width = 0;
  int32_t height = 0;
  Colour background = kWhite;
  std::vector<Stroke> strokes;  // drawn in this order

  // The pixels of the drawing, as the raster drawing makes them.
  Raster Render() const;
};

}  // namespace tessaro
