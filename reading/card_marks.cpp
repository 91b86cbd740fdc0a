#include "reading/card_marks.h"

#include <algorithm>
#include <cmath>

#include "base/rounding.h"
#include "shape/grid.h"

namespace tessaro {

namespace {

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

std::vector<GridMark> GridMarksOf(const CardGrid& grid, const CellDecisions& cells) {
  std::vector<GridMark> marks;
  marks.reserve(static_cast<size_t>(kGridColumns) * kGridRows);
  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      const double x = (i * grid.columnStep.x + grid.origin.x) + j * grid.rowStep.x;
      const double y = (i * grid.columnStep.y + grid.origin.y) + j * grid.rowStep.y;
      // A punched cell's dot becomes a cross, so that a person can check the
      // decided cells against the holes of the picture.
      marks.push_back({{RoundCoordinate(x), RoundCoordinate(y)}, cells.measured && cells.Punched(i, j)});
    }
  }
  return marks;
}

std::vector<DoubtFrame> DoubtFramesOf(const CardGrid& grid, const std::vector<int32_t>& columns) {
  auto at = [&](RealPoint cell) {
    return RealPoint{grid.origin.x + cell.x * grid.columnStep.x + cell.y * grid.rowStep.x,
                     grid.origin.y + cell.x * grid.columnStep.y + cell.y * grid.rowStep.y};
  };
  std::vector<DoubtFrame> frames;
  for (int32_t c : columns) {
    const double i = c - 1;
    frames.push_back({at({i - kFrameHalfWidth, -kFrameOverhang}),
                      at({i + kFrameHalfWidth, -kFrameOverhang}),
                      at({i + kFrameHalfWidth, kGridRows - 1 + kFrameOverhang}),
                      at({i - kFrameHalfWidth, kGridRows - 1 + kFrameOverhang})});
  }
  return frames;
}

CardMarks CardMarksOf(const CardGrid& grid, const CellDecisions& cells,
                      const std::vector<int32_t>& doubtColumns) {
  CardMarks marks;
  marks.dots = GridMarksOf(grid, cells);
  marks.frames = DoubtFramesOf(grid, doubtColumns);
  return marks;
}

}  // namespace tessaro
