#include "reading/card_marks.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "shape/grid.h"

namespace tessaro {

namespace {

constexpr int32_t kPunchedMarkArm = 2;  // pixels: a cross of 9 pixels fits inside a 150-dpi hole

// The frame around a column's cells: this many column pitches either side of
// the cells' centres, and row pitches above the first and below the last row.
constexpr double kFrameHalfWidth = 0.45;
constexpr double kFrameOverhang = 0.6;

int32_t RoundCoordinate(double v) {
  // Coordinates far outside any picture are clamped so that drawing skips them.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int32_t>(RoundHalfEven(v));
}

}  // namespace

void DrawGridDots(const CardGrid& grid, const CellDecisions& cells, Colour colour,
                  ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const double x = (i * grid.columnStep.x + grid.origin.x) + j * grid.rowStep.x;
      const double y = (i * grid.columnStep.y + grid.origin.y) + j * grid.rowStep.y;
      const int32_t px = RoundCoordinate(x), py = RoundCoordinate(y);
      picture.SetShownPixel(px, py, colour);
      // A punched cell's dot becomes a cross, so that a person can check the
      // decided cells against the holes of the picture.
      if (cells.measured && cells.Punched(i, j)) {
        for (int32_t d = -kPunchedMarkArm; d <= kPunchedMarkArm; ++d) {
          if (d == 0) continue;
          picture.SetShownPixel(px + d, py, colour);
          picture.SetShownPixel(px, py + d, colour);
        }
      }
    }
  }
}

void DrawDoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns, Colour colour,
                     ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  auto at = [&](RealPoint cell) {
    return RealPoint{grid.origin.x + cell.x * grid.columnStep.x + cell.y * grid.rowStep.x,
                     grid.origin.y + cell.x * grid.columnStep.y + cell.y * grid.rowStep.y};
  };
  for (int32_t c : columns) {
    const double i = c - 1;
    const RealPoint corners[4] = {
        {i - kFrameHalfWidth, -kFrameOverhang},
        {i + kFrameHalfWidth, -kFrameOverhang},
        {i + kFrameHalfWidth, kGridRows - 1 + kFrameOverhang},
        {i - kFrameHalfWidth, kGridRows - 1 + kFrameOverhang},
    };
    for (int e = 0; e < 4; ++e) {
      const RealPoint a = at(corners[e]), b = at(corners[(e + 1) % 4]);
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!std::isfinite(length)) break;
      const int steps = std::max(1, static_cast<int>(std::ceil(length)));
      for (int s = 0; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        picture.SetShownPixel(static_cast<int32_t>(std::lround(a.x + t * (b.x - a.x))),
                              static_cast<int32_t>(std::lround(a.y + t * (b.y - a.y))), colour);
      }
    }
  }
}

}  // namespace tessaro
