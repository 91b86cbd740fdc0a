// A picture the fronts' drawing sets pixels on (drawing/mark_painting.h):
// the --drawing PNG, and the window's picture with a card's marks when it is
// taken as pixels. Coordinates are pixels of the picture, x right, y down.
#pragma once

#include <cstdint>
#include <utility>

#include "image/raster.h"

namespace tessaro {

class ShownPicture {
 public:
  virtual ~ShownPicture() = default;
  virtual void ShowRaster(const Raster& picture) = 0;
  // Pixels outside the picture are skipped.
  virtual void SetShownPixel(int32_t x, int32_t y, Colour colour) = 0;
  // False when no pixel set now would be seen (nothing shown yet), so that
  // the marks need not be drawn at all.
  virtual bool ShowsPixels() const { return true; }
};

// A picture kept in memory: the command-line reader saves it, tests read it.
class RasterPicture final : public ShownPicture {
 public:
  RasterPicture() = default;
  explicit RasterPicture(Raster picture) : raster_(std::move(picture)) {}
  void ShowRaster(const Raster& picture) override { raster_ = picture; }
  void SetShownPixel(int32_t x, int32_t y, Colour colour) override {
    raster_.SetPixel(x, y, colour);
  }
  bool ShowsPixels() const override { return raster_.Width() > 0 && raster_.Height() > 0; }
  const Raster& Picture() const { return raster_; }
  // The picture, leaving this one empty.
  Raster TakePicture() { return std::move(raster_); }

 private:
  Raster raster_;
};

}  // namespace tessaro
