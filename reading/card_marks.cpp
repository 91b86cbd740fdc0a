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

std::vector<GridMark> GridMarks(const CardGrid& grid, const CellDecisions& cells) {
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

std::vector<DoubtFrame> DoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns) {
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

void DrawMarks(const std::vector<GridMark>& marks, Colour colour, ShownPicture& picture) {
  for (const GridMark& mark : marks) {
    const int32_t px = mark.at.x, py = mark.at.y;
    picture.SetShownPixel(px, py, colour);
    if (!mark.punched) continue;
    for (int32_t d = -kPunchedMarkArm; d <= kPunchedMarkArm; ++d) {
      if (d == 0) continue;
      picture.SetShownPixel(px + d, py, colour);
      picture.SetShownPixel(px, py + d, colour);
    }
  }
}

void DrawFrames(const std::vector<DoubtFrame>& frames, Colour colour, ShownPicture& picture) {
  for (const DoubtFrame& frame : frames) {
    for (size_t e = 0; e < 4; ++e) {
      const RealPoint a = frame[e], b = frame[(e + 1) % 4];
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

}  // namespace

CardMarks CardMarksOf(const CardGrid& grid, const CellDecisions& cells,
                      const std::vector<int32_t>& doubtColumns) {
  CardMarks marks;
  marks.dots = GridMarks(grid, cells);
  marks.frames = DoubtFrames(grid, doubtColumns);
  return marks;
}

void DrawGridDots(const CardGrid& grid, const CellDecisions& cells, Colour colour,
                  ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawMarks(GridMarks(grid, cells), colour, picture);
}

void DrawDoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns, Colour colour,
                     ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawFrames(DoubtFrames(grid, columns), colour, picture);
}

void DrawCardMarks(const CardMarks& marks, ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawMarks(marks.dots, marks.dotColour, picture);
  DrawFrames(marks.frames, marks.frameColour, picture);
}

}  // namespace tessaro
