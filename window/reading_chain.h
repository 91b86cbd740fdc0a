// One reading chain of the window: a pipeline and the picture it draws on.
// Process makes a new chain for every run (the scan copied in), so a run
// cancelled or failed leaves the open one as it was; the card reading works
// on the chain that was processed. While a chain works off the window's
// thread its drawing (the grid dots and doubt frames) is held back in order
// and handed to the window's picture when the work is done.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "reading/pipeline.h"
#include "reading/shown_picture.h"

namespace tessaro {

class DeferredPicture final : public ShownPicture {
 public:
  // nullptr: hold the drawing back; otherwise it goes straight to target.
  void Attach(ShownPicture* target) { target_ = target; }
  // Hands what was held back to the target, in order, and attaches it.
  void Flush(ShownPicture& target);

  void ShowRaster(const Raster& picture) override;
  void SetShownPixel(int32_t x, int32_t y, Colour colour) override;

 private:
  struct Dot {
    int32_t x, y;
    Colour colour;
  };
  ShownPicture* target_ = nullptr;
  std::optional<Raster> raster_;  // shown before the dots
  std::vector<Dot> dots_;
};

struct ReadingChain {
  ReadingChain(ConsoleSink& console, RunLog& log) : pipeline(console, log, picture) {}
  DeferredPicture picture;
  ReadingPipeline pipeline;
};

}  // namespace tessaro
