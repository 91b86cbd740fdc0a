// A card cut by the picture's edge: read when the sides left inside the
// picture sit where the fitted grid puts a card's, with the columns whose
// cells reach past the edge listed; refused when a side is a column off.
#include "reading/picture_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tessaro {
namespace {

// A grid of 10 x 20 pixel cells, upright, its cell (0, 0) at (100, 100);
// the standard card's outline on it, shifted by `offsetColumns`, then cut
// by a picture `width` x `height` pixels.
constexpr double kColumnStep = 10.0, kRowStep = 20.0;
const GridPlacement kGrid{{100.0, 100.0}, {kColumnStep, 0.0}, {0.0, kRowStep}};

Jordan CutOutline(double offsetColumns, double width, double height) {
  const CardSides s = StandardSides();
  const double x0 = std::max(0.0, 100.0 + (s.uLow + offsetColumns) * kColumnStep);
  const double x1 = std::min(width, 100.0 + (s.uHigh + offsetColumns) * kColumnStep);
  const double y0 = std::max(0.0, 100.0 + s.vLow * kRowStep);
  const double y1 = std::min(height, 100.0 + s.vHigh * kRowStep);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(PictureEdge, SidesInsideThePictureFixTheGridAndColumnsPastItAreOutside) {
  const CardSides s = StandardSides();
  const double cardRight = 100.0 + s.uHigh * kColumnStep;
  const double cardBottom = 100.0 + s.vHigh * kRowStep;
  const struct {
    const char* name;
    double offset;         // the outline against the grid, columns
    double width, height;  // the picture
    bool registered;
    int32_t firstOutside, lastOutside;  // grid columns outside (0, -1: none)
  } cases[] = {
      {"whole card inside", 0.0, 1000.0, 400.0, true, 0, -1},
      {"cut clear of the holes at the last column's end", 0.0, cardRight - 15.0, 400.0, true, 0,
       -1},
      {"cut through the last column's cells", 0.0, 100.0 + 79 * kColumnStep, 400.0, true, 80, 80},
      {"cut through the last three columns", 0.0, 100.0 + 76.8 * kColumnStep, 400.0, true, 78,
       80},
      {"cut below the last row", 0.0, 1000.0, cardBottom - 5.0, true, 0, -1},
      {"cut through row 12: every column", 0.0, 1000.0, 100.0 + 11 * kRowStep, true, 1, 80},
      {"grid a column off the side inside", 1.0, cardRight - 15.0, 400.0, false, 0, -1},
      {"grid a column off, whole card inside", -1.0, 1000.0, 400.0, false, 0, -1},
  };
  for (const auto& c : cases) {
    const CutCardJudgement j = JudgeCutCard(CutOutline(c.offset, c.width, c.height), kGrid,
                                            StandardSides(), c.width, c.height);
    EXPECT_EQ(j.registered, c.registered) << c.name;
    std::vector<int32_t> outside;
    for (int32_t k = c.firstOutside; k <= c.lastOutside; ++k) outside.push_back(k);
    if (c.registered) {
      EXPECT_EQ(j.outsideGridColumns, outside) << c.name;
    }
  }
}

TEST(PictureEdge, HalfTurnSwapsTheSides) {
  const CardSides s = StandardSides();
  const CardSides t = HalfTurned(s);
  EXPECT_DOUBLE_EQ(t.uLow, 79 - s.uHigh);
  EXPECT_DOUBLE_EQ(t.uHigh, 79 - s.uLow);
  EXPECT_DOUBLE_EQ(t.vLow, 11 - s.vHigh);
  EXPECT_DOUBLE_EQ(t.vHigh, 11 - s.vLow);
  // Column 1 lies 0.251 in from its side, column 80 0.25 in: nearly alike.
  EXPECT_NEAR(s.uHigh - 79, -s.uLow, 0.05);
}

}  // namespace
}  // namespace tessaro
