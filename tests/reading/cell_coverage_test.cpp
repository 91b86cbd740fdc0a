// Cells judged by sub-pixel coverage on a grey picture at 40 dpi, where a
// hole is about 2 x 5 pixels: the card's own holes set the scale, whether it
// has a few of them, none, or a hole in every cell (a lace card).
#include "reading/cell_coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tessaro {
namespace {

// 40 dpi: a column pitch of 3.48 pixels, a row pitch of 10; the grid's
// first cell off the pixel lattice.
constexpr RealPoint kOrigin{12.3, 11.6};
constexpr RealPoint kColumn{3.48, 0.0};
constexpr RealPoint kRow{0.0, 10.0};
constexpr uint8_t kCard = 205, kGround = 45;

// Card tone with the ground showing through the punched cells' holes, each
// pixel mixed by the share of its area inside a hole (8 x 8 samples).
GreyPlane Render(const std::function<bool(int, int)>& punched) {
  GreyPlane g;
  g.width = 12 + 80 * 4 + 12;
  g.height = 12 + 12 * 10 + 12;
  g.threshold = 125;
  g.tone.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), kCard);
  const double hw = kHoleWidthInColumnSteps * kColumn.x / 2;
  const double hh = kHoleHeightInRowSteps * kRow.y / 2;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      int holed = 0;
      for (int s = 0; s < 64; ++s) {
        const double px = x + (s % 8 + 0.5) / 8, py = y + (s / 8 + 0.5) / 8;
        const int i = static_cast<int>(std::lround((px - kOrigin.x) / kColumn.x));
        const int j = static_cast<int>(std::lround((py - kOrigin.y) / kRow.y));
        if (i < 0 || i >= kGridColumns || j < 0 || j >= kGridRows || !punched(i, j)) continue;
        if (std::fabs(px - (kOrigin.x + i * kColumn.x)) <= hw &&
            std::fabs(py - (kOrigin.y + j * kRow.y)) <= hh)
          ++holed;
      }
      g.tone[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
          static_cast<uint8_t>(std::lround(kCard + (kGround - kCard) * holed / 64.0));
    }
  }
  return g;
}

TEST(CellCoverage, EveryCellIsDecidedAsPunchedBeyondDoubt) {
  const struct {
    const char* name;
    std::function<bool(int, int)> punched;
  } cases[] = {
      {"a text card", [](int i, int j) { return (i * 7 + j * 3) % 11 == 0; }},
      {"a blank card", [](int, int) { return false; }},
      {"a lace card", [](int, int) { return true; }},
      {"a binary card, most rows punched", [](int i, int j) { return (i + j) % 4 != 0; }},
  };
  for (const auto& c : cases) {
    const CellDecisions cells = DecideCellsByCoverage(Render(c.punched), kOrigin, kColumn, kRow);
    ASSERT_TRUE(cells.measured) << c.name;
    EXPECT_TRUE(cells.byCoverage);
    int wrong = 0, unsettled = 0;
    for (int i = 0; i < kGridColumns; ++i) {
      for (int j = 0; j < kGridRows; ++j) {
        wrong += cells.Punched(i, j) != c.punched(i, j) ? 1 : 0;
        unsettled += cells.Settled(i, j) ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    EXPECT_EQ(unsettled, 0) << c.name;
  }
}

TEST(CellCoverage, LeavesLargerHolesToThePixelCountAndTooSmallOnesUnjudged) {
  const GreyPlane g = Render([](int, int) { return false; });
  // 150 dpi: DecideCells counts the scan's pixels.
  EXPECT_FALSE(DecideCellsByCoverage(g, kOrigin, {13.05, 0.0}, {0.0, 37.5}).measured);
  // 25 dpi: a hole rectangle of about 4 pixels.
  EXPECT_FALSE(DecideCellsByCoverage(g, kOrigin, {2.18, 0.0}, {0.0, 6.25}).measured);
}

}  // namespace
}  // namespace tessaro
