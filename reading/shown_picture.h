// The picture shown to the user (the scan or the result drawing). The
// pipeline replaces it by a copy of its result bitmap and sets single pixels
// of it (the grid dots), which never reach the result bitmap itself.
#pragma once

#include <cstdint>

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
  void ShowRaster(const Raster& picture) override { raster_ = picture; }
  void SetShownPixel(int32_t x, int32_t y, Colour colour) override {
    raster_.SetPixel(x, y, colour);
  }
  bool ShowsPixels() const override { return raster_.Width() > 0 && raster_.Height() > 0; }
  const Raster& Picture() const { return raster_; }

 private:
  Raster raster_;
};

}  // namespace tessaro
