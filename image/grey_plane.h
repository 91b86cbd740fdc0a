// The grey picture a two-colour scan was made from, kept beside the scan so
// that what the two colours lose can still be judged: print in a light ink
// that the threshold chosen for the holes drops, and how much of a cell a
// hole covers where a pixel is as large as a good part of a hole.
//
// Pixel (x, y) is the scan's pixel (x, y): the same size, x right, y down,
// row 0 at the top, and mirrored with it. Tones 0 (dark) to 255 (light), as
// the file gave them: not inverted. `threshold` and `inverted` are the scan's
// two-colour rule: a tone above the threshold is white (card) in the scan,
// or at or below it when inverted (dark cards on a light ground).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaro {

struct GreyPlane {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> tone;  // width * height, row after row
  int32_t threshold = 127;
  bool inverted = false;

  // Tone of pixel (x, y), which must lie inside the picture.
  uint8_t At(int32_t x, int32_t y) const {
    return tone[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)];
  }
  // The same picture turned left to right.
  GreyPlane Mirrored() const;
};

// How many pixels have each tone.
using ToneHistogram = std::array<int64_t, 256>;

// The lowest tone at or below which half the pixels lie; 0 for no pixels.
int32_t MedianTone(const ToneHistogram& histogram);

}  // namespace tessaro
