// Print judged on the grey picture: a light ink that the holes' threshold
// drops still shows, the paper's grain and a faint show-through do not, and
// the rule holds for dark cards on a light ground too.
#include "reading/print_on_grey.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro {
namespace {

// A card at 150 dpi, unturned: cell (i, j) centred at origin + i*column + j*row.
constexpr RealPoint kOrigin{20.0, 20.0};
constexpr RealPoint kColumn{13.05, 0.0};
constexpr RealPoint kRow{0.0, 37.5};

GreyPlane Paper(uint8_t paper, int32_t threshold, bool inverted) {
  GreyPlane g;
  g.width = 20 + 80 * 14 + 20;
  g.height = 20 + 12 * 38 + 20;
  g.tone.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), paper);
  g.threshold = threshold;
  g.inverted = inverted;
  return g;
}

// Paints the left `share` of cell (i, j)'s hole rectangle with `tone`.
void Paint(GreyPlane& g, int i, int j, double share, uint8_t tone) {
  const double cx = kOrigin.x + i * kColumn.x, cy = kOrigin.y + j * kRow.y;
  const double hw = kHoleWidthInColumnSteps * kColumn.x / 2;
  const double hh = kHoleHeightInRowSteps * kRow.y / 2;
  for (int y = static_cast<int>(cy - hh) - 1; y <= static_cast<int>(cy + hh) + 1; ++y)
    for (int x = static_cast<int>(cx - hw) - 1; x <= static_cast<int>(cx + hw) + 1; ++x)
      if (x + 0.5 <= cx - hw + 2 * hw * share && std::fabs(y + 0.5 - cy) <= hh)
        g.tone[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
            tone;
}

float PrintFillOf(const CellDecisions& cells, int i, int j) { return cells.PrintFill(i, j); }

TEST(PrintOnGrey, FindsLightInkButNotGrainOrShowThrough) {
  const struct {
    const char* name;
    uint8_t paper, hole, ink, showThrough;
    int32_t threshold;
    bool inverted;
  } cases[] = {
      // Light cards on a dark ground: ink 200 on paper 250, the threshold 128.
      {"light card, dark ground", 250, 10, 200, 238, 128, false},
      // A cream card under a white lid: the holes lighter than the card.
      {"dark card, light ground", 200, 245, 150, 196, 222, true},
      // A two-colour picture given as grey: its black pixels are the ink.
      {"two colours", 255, 0, 0, 255, 127, false},
  };
  for (const auto& c : cases) {
    GreyPlane g = Paper(c.paper, c.threshold, c.inverted);
    CellDecisions cells;
    cells.measured = true;
    cells.punched[static_cast<size_t>(CellDecisions::Index(2, 3))] = true;
    Paint(g, 2, 3, 1.0, c.hole);
    Paint(g, 10, 4, 0.5, c.ink);          // half a rectangle of ink
    Paint(g, 11, 4, 1.0, c.showThrough);  // faint, all over
    // Grain: every third pixel a few levels off the paper.
    for (size_t k = 0; k < g.tone.size(); k += 3)
      if (g.tone[k] == c.paper) g.tone[k] = static_cast<uint8_t>(c.paper - (c.paper > 3 ? 3 : 0));

    const InkLimit limit = MeasurePrintOnGrey(g, kOrigin, kColumn, kRow, cells);
    ASSERT_TRUE(limit.found) << c.name;
    EXPECT_NEAR(PrintFillOf(cells, 10, 4), 0.5, 0.1) << c.name;
    EXPECT_EQ(PrintFillOf(cells, 11, 4), 0.0f) << c.name;
    EXPECT_EQ(PrintFillOf(cells, 40, 6), 0.0f) << c.name;
    // A punched cell keeps what it had: its hole is no print.
    EXPECT_EQ(PrintFillOf(cells, 2, 3), 0.0f) << c.name;
  }
}

TEST(PrintOnGrey, LeavesUnmeasuredCellsAlone) {
  const GreyPlane g = Paper(250, 128, false);
  CellDecisions cells;
  EXPECT_FALSE(MeasurePrintOnGrey(g, kOrigin, kColumn, kRow, cells).found);
  EXPECT_FALSE(cells.ShowsPrint());
}

}  // namespace
}  // namespace tessaro
