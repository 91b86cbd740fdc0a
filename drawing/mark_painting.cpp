/*
 * Paints grid marks and doubt frames as single pixels on a shown picture. The public functions
 * return at once when the picture shows no pixels; otherwise they pass marks, worked out here or
 * given ready, to two shared painters.
 */
#include "drawing/mark_painting.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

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
      // A corner that is not finite ends this frame before the length is cast to int; later frames
      // are still drawn.
      if (!std::isfinite(length)) break;
      // Steps span at most a pixel, so a length of 2.5 takes 3 steps and 4 points; the minimum of
      // 1 avoids dividing by zero when both corners coincide.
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

void DrawGridDots(const CardGrid& grid, const CellDecisions& cells, Colour colour,
                  ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawMarks(GridMarksOf(grid, cells), colour, picture);
}

void DrawDoubtFrames(const CardGrid& grid, const std::vector<int32_t>& columns, Colour colour,
                     ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawFrames(DoubtFramesOf(grid, columns), colour, picture);
}

void DrawCardMarks(const CardMarks& marks, ShownPicture& picture) {
  if (!picture.ShowsPixels()) return;
  DrawMarks(marks.dots, marks.dotColour, picture);
  // Frames come second, so their colour stays where both touch a pixel.
  DrawFrames(marks.frames, marks.frameColour, picture);
}

}  // namespace tessaro
