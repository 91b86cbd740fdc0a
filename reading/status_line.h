// The window's one-line status field as the pipeline sees it: a text and a
// font colour (0x00BBGGRR). The window shows it; the command-line reader and
// the tests record it.
#pragma once

#include <string>

#include "image/raster.h"

namespace tessaro {

class StatusLine {
 public:
  virtual ~StatusLine() = default;
  virtual void SetStatusColour(Colour colour) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
};

// Keeps the last text and colour.
class RecordingStatusLine final : public StatusLine {
 public:
  void SetStatusColour(Colour colour) override { colour_ = colour; }
  void SetStatusText(const std::string& text) override { text_ = text; }
  const std::string& Text() const { return text_; }
  Colour TextColour() const { return colour_; }

 private:
  std::string text_;
  Colour colour_ = kBlack;
};

}  // namespace tessaro
