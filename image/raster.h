// Off-screen 32-bit colour raster with a small drawing surface, the drawing
// target of the pipeline (no window library here). Colours are 0x00BBGGRR:
// red in the lowest byte. Pixel (x, y): x to the right, y down, (0, 0) top left.
// Pixels outside the raster are skipped silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

using Colour = uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kLime = 0x00FF00;
inline constexpr Colour kBlue = 0xFF0000;

class Raster {
 public:
  Raster() = default;
  Raster(int32_t width, int32_t height, Colour fill = kWhite);

  // New size; content becomes white. Negative sizes count as 0.
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  Colour Pixel(int32_t x, int32_t y) const;  // outside: kWhite
  void SetPixel(int32_t x, int32_t y, Colour colour);

  void SetPenColour(Colour colour) { pen_ = colour; }
  Colour PenColour() const { return pen_; }
  void MoveTo(int32_t x, int32_t y);
  // Draws from the pen position to (x, y) without setting (x, y) itself, as
  // the usual desktop canvas does; the pen moves to (x, y).
  void LineTo(int32_t x, int32_t y);
  // Fills x0 <= x < x1, y0 <= y < y1.
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour);

  // Row-major, width * height entries.
  const std::vector<Colour>& Pixels() const { return pixels_; }
  // Row y's Width() pixels, for a decoder that fills the raster a row at a
  // time; 0 <= y < Height().
  Colour* Row(int32_t y) {
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Colour> pixels_;
  Colour pen_ = kBlack;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
};

}  // namespace tessaro
