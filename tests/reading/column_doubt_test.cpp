// The doubt inputs on a synthetic grid: hole placement, pieces no test
// settled, the picture's edge.
#include "reading/column_doubt.h"

#include <gtest/gtest.h>

#include <utility>

#include "reading/messages.h"

namespace tessaro {
namespace {

// Unturned grid, 13 pixels a column, 37 a row (150 dpi), cell (0, 0) at (50, 60).
const GridPlacement kGrid{{50.0, 60.0}, {13.0, 0.0}, {0.0, 37.0}};

RealPoint At(double u, double v) { return {50.0 + 13.0 * u, 60.0 + 37.0 * v}; }

TEST(ColumnDoubt, HolePlacement) {
  struct Case {
    const char* name;
    punten cells;
    std::vector<RealPoint> centroids;
    std::vector<int32_t> doubtfulGridColumns;
  };
  const Case cases[] = {
      {"centred holes", {{0, 0}, {5, 3}, {6, 3}}, {{}, At(4.02, 2.01), At(5.03, 1.98)}, {}},
      {"across the column", {{0, 0}, {5, 3}}, {{}, At(4.4, 2.0)}, {5}},
      {"leaning to the next column", {{0, 0}, {5, 3}}, {{}, At(4.6, 2.0)}, {5, 6}},
      {"along the column", {{0, 0}, {5, 3}}, {{}, At(4.0, 2.3)}, {5}},
      {"two holes in one cell", {{0, 0}, {7, 2}, {7, 2}}, {{}, At(6.0, 1.0), At(6.1, 1.0)}, {7}},
      {"a hole in no cell", {{0, 0}, {0, 0}}, {{}, At(9.1, 12.0)}, {10}},
  };
  for (const Case& c : cases) {
    ColumnDoubt doubt;
    DoubtHolePlacement(kGrid, c.cells, c.centroids, doubt);
    std::vector<int32_t> got;
    for (int32_t g = 1; g <= kGridColumns; ++g)
      if (doubt.IsDoubtful(g)) got.push_back(g);
    EXPECT_EQ(got, c.doubtfulGridColumns) << c.name;
  }
}

TEST(ColumnDoubt, CardColumnsRunFromTheRight) {
  ColumnDoubt doubt;
  doubt.DoubtColumn(80);
  doubt.DoubtColumn(9);   // card column 72
  doubt.DoubtColumn(8);   // card column 73: past the text
  doubt.DoubtColumn(0);   // no column: passed over
  doubt.DoubtColumn(81);  // no column: passed over
  EXPECT_EQ(doubt.CardColumns(72), (std::vector<int32_t>{1, 72}));
}

Jordan Box(RealPoint a, RealPoint b) { return {a, {b.x, a.y}, b, {a.x, b.y}}; }

TEST(ColumnDoubt, UnscreenedPiecesDoubtTheCellsTheyReach) {
  struct Case {
    const char* name;
    Jordan outline;
    std::vector<int32_t> doubtful;
  };
  const Case cases[] = {
      // A speck merged with the row-11 holes of grid columns 3 and 4.
      {"bridging two holes", Box(At(1.7, 0.75), At(3.3, 1.25)), {3, 4}},
      {"in the web between two columns", Box(At(2.4, 1.0), At(2.6, 1.1)), {}},
      {"between two rows", Box(At(2.0, 0.4), At(2.1, 0.6)), {}},
      {"over one cell", Box(At(5.9, 4.9), At(6.1, 5.1)), {7}},
  };
  for (const Case& c : cases) {
    ColumnDoubt doubt;
    DoubtUnscreenedPieces(kGrid, {UnscreenedPiece{c.outline.front(), 0.7, c.outline}}, doubt);
    std::vector<int32_t> got;
    for (int32_t g = 1; g <= kGridColumns; ++g)
      if (doubt.IsDoubtful(g)) got.push_back(g);
    EXPECT_EQ(got, c.doubtful) << c.name;
  }
}

TEST(ColumnDoubt, PictureEdge) {
  const double res = 150 / 25.4;  // pixels per mm
  // A card cut by the left edge over its whole height, and one that only
  // touches it with a pixel of a corner.
  const Jordan cut = {{0, 10}, {0, 500}, {1100, 500}, {1100, 10}};
  const Jordan corner = {{0, 10}, {1, 10}, {1100, 3}, {1101, 480}, {2, 490}};
  EXPECT_TRUE(TouchesPictureEdge(cut, 1200, 600, res));
  EXPECT_FALSE(TouchesPictureEdge(corner, 1200, 600, res));
  EXPECT_TRUE(TouchesPictureEdge(cut, 1100, 600, res) && TouchesPictureEdge(cut, 1200, 500, res));
  EXPECT_FALSE(TouchesPictureEdge({{5, 10}, {5, 500}, {1100, 500}, {1100, 10}}, 1200, 600, res));

  ColumnDoubt doubt;
  DoubtCutCard(doubt);
  EXPECT_EQ(doubt.CardColumns(72).size(), 72u);
}

// Pieces smaller than plain dust count together, per cell: one speck is
// dust, the two halves of a split hole are not.
TEST(ColumnDoubt, SmallPiecesAddUpPerCell) {
  const Jordan upper = Box(At(3.9, 1.85), At(4.1, 1.95));
  const Jordan lower = Box(At(3.9, 2.05), At(4.1, 2.15));
  ColumnDoubt one;
  DoubtUnscreenedPieces(kGrid, {UnscreenedPiece{upper.front(), 0.3, upper}}, one);
  EXPECT_TRUE(one.CardColumns(80).empty());
  ColumnDoubt two;
  DoubtUnscreenedPieces(
      kGrid,
      {UnscreenedPiece{upper.front(), 0.3, upper}, UnscreenedPiece{lower.front(), 0.3, lower}},
      two);
  EXPECT_EQ(two.CardColumns(80), (std::vector<int32_t>{76}));  // grid column 5
  EXPECT_FALSE(WorthKeeping(0.05));
  EXPECT_TRUE(WorthKeeping(0.3));
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// The reasons are values; their words are those the fronts have always shown.
TEST(ColumnDoubt, ReasonsAreWordedInTheOrderFound) {
  CardReading r;
  r.gridOffOutline = -0.456;
  EXPECT_EQ(DoubtReasonsText(r), "");
  r.AddDoubtReason(CardDoubt::OrientationNotSure);
  r.AddDoubtReason(CardDoubt::GridOffOutline);
  r.AddDoubtReason(CardDoubt::SideNotSure);
  EXPECT_EQ(DoubtReasonsText(r),
            "orientation not sure: no clear cut corner and the code does not decide; the grid "
            "fitted to the holes lies 0.46 column pitches off the card's outline; side not sure: "
            "read as a front, but no print shows it is one");
  EXPECT_EQ(DoubtDetail({3, 17}, DoubtReasonsText(r)).substr(0, 27), "doubtful columns 3 17; orie");
  const std::pair<CardDoubt, const char*> words[] = {
      {CardDoubt::OrientationDisputed,
       "orientation not sure: the cut corner, the code and the print disagree"},
      {CardDoubt::SideDisputed, "side not sure: the print shows a front, the cut corner a back"},
      {CardDoubt::OutsidePicture, "columns outside the picture"},
      {CardDoubt::TouchesEdge, "the card touches the edge of the picture"},
  };
  for (const auto& [reason, text] : words) EXPECT_EQ(DoubtReasonText(reason, r), text);
}

}  // namespace
}  // namespace tessaro
