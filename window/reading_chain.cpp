/*
 * Holds back drawing calls until a target picture is known, then replays them and passes later
 * calls straight through.
 */
#include "window/reading_chain.h"

namespace tessaro {

void DeferredPicture::Flush(ShownPicture& target) {
  if (raster_) target.ShowRaster(*raster_);
  // Dots follow the raster, since a raster replaces the picture they are drawn on.
  for (const Dot& d : dots_) target.SetShownPixel(d.x, d.y, d.colour);
  raster_.reset();
  dots_.clear();
  target_ = &target;
}

void DeferredPicture::ShowRaster(const Raster& picture) {
  if (target_ != nullptr) {
    target_->ShowRaster(picture);
    return;
  }
  raster_ = picture;
  dots_.clear();  // they were on the picture just replaced
}

void DeferredPicture::SetShownPixel(int32_t x, int32_t y, Colour colour) {
  if (target_ != nullptr) {
    target_->SetShownPixel(x, y, colour);
    return;
  }
  dots_.push_back({x, y, colour});
}

}  // namespace tessaro
