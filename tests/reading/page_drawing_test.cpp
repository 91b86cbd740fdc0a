// The result drawing the fronts make from the values ReadScan returns: the
// pieces' colours owner group by owner group, and the cards' marks in the
// order read, each card wiping the marks of the card read before it.
#include "drawing/page_drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/colour_cycle.h"
#include "pipeline_fixture.h"
#include "punch/hole_lattice.h"
#include "punch/punch.h"
#include "reading/read_scan.h"
#include "testsupport/read_back.h"

namespace tessaro {
namespace {

using namespace testing;

ScanPage ReadDrawn(const punch::PageSpec& spec, const std::string& name) {
  const auto path = ScratchDir("page-drawing") / (name + ".bmp");
  punch::WriteFileBytes(path.string(), punch::PunchPage(spec));
  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  options.draw = true;
  ScanResult result = ReadScan(path.string(), options, Trace());
  EXPECT_EQ(result.pages.size(), 1u);
  return result.pages.empty() ? ScanPage() : std::move(result.pages.front());
}

IntPoint Rounded(RealPoint p) {
  return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
}

TEST(PageDrawing, PiecesTakeTheNextColourWhereTheirOwnerGroupChanges) {
  // The cycle steps once before the first piece, and again where the group
  // grows: a first piece already in group 1 takes the second colour.
  ScanPage page;
  page.width = 20;
  page.height = 10;
  page.drawn.pieces = {{1, 1, {{0, 1}, {5, 1}}, std::nullopt},
                       {2, 1, {{0, 3}, {5, 3}}, std::nullopt},
                       {3, 2, {{0, 5}, {5, 5}}, Jordan{{10.5, 2}, {12, 2}}}};
  ColourCycle colours(2);
  const VectorDrawing drawing = PageOutlines(page, colours);
  ASSERT_EQ(drawing.strokes.size(), 4u);
  EXPECT_EQ(drawing.strokes[0].colour, kRed);
  EXPECT_EQ(drawing.strokes[1].colour, kRed);
  EXPECT_EQ(drawing.strokes[2].colour, kLime);
  EXPECT_EQ(drawing.strokes[3].colour, kBlack);
  EXPECT_EQ(colours.Position(), 2);  // round once: blue, red, lime
  // The model outline closed from its last point, rounded half to even.
  EXPECT_EQ(drawing.strokes[3].points, (std::vector<IntPoint>{{12, 2}, {10, 2}, {12, 2}}));
}

TEST(PageDrawing, EachCardWipesTheMarksOfTheCardReadBefore) {
  punch::PageSpec spec = punch::DeckPage({Pad72("A B C 1 2 3"), Pad72("XYZ 789")}, 100);
  spec.dust = {80, 0.7, false};
  spec.seed = 5;
  const ScanPage page = ReadDrawn(spec, "two");
  ASSERT_EQ(page.drawn.cards.size(), 2u);
  const CardMarking& first = page.drawn.cards[0];
  const CardMarking& second = page.drawn.cards[1];
  ASSERT_TRUE(first.gridFitted && second.gridFitted);
  // Both cards doubtful, so that there are frames to wipe and to keep.
  ASSERT_FALSE(first.doubtMarks.empty());
  ASSERT_FALSE(second.doubtMarks.empty());
  ColourCycle colours;
  const Raster drawing = PageDrawing(page, colours);
  ASSERT_EQ(drawing.Width(), page.width);

  for (const GridMark& dot : GridMarksOf(first.grid, first.cells))
    ASSERT_EQ(drawing.Pixel(dot.at.x, dot.at.y), kWhite) << dot.at.x << "," << dot.at.y;
  for (const DoubtFrame& frame : DoubtFramesOf(first.grid, first.doubtMarks))
    for (const RealPoint& corner : frame)
      ASSERT_EQ(drawing.Pixel(Rounded(corner).x, Rounded(corner).y), kWhite);

  for (const GridMark& dot : GridMarksOf(second.fittedGrid, second.fittedCells))
    ASSERT_NE(drawing.Pixel(dot.at.x, dot.at.y), kWhite) << dot.at.x << "," << dot.at.y;
  for (const DoubtFrame& frame : DoubtFramesOf(second.grid, second.doubtMarks))
    for (const RealPoint& corner : frame)
      ASSERT_EQ(drawing.Pixel(Rounded(corner).x, Rounded(corner).y), kDoubtColour);
}

TEST(PageDrawing, ACardRefusedAfterItsGridKeepsItsMarks) {
  // A card of another lattice is read, then refused: its dots stay drawn.
  punch::PageSpec spec = punch::DeckPage({"HELLO WORLD 1234"}, 100);
  spec.cards[0].lattice = *punch::LookAlikeLattice("round-40");
  const ScanPage page = ReadDrawn(spec, "round40");
  ASSERT_TRUE(page.cards.empty());
  ASSERT_TRUE(page.failure.has_value());
  ASSERT_EQ(page.drawn.cards.size(), 1u);
  const CardMarking& card = page.drawn.cards[0];
  ASSERT_TRUE(card.gridFitted);
  ColourCycle colours;
  const Raster drawing = PageDrawing(page, colours);
  for (const GridMark& dot : GridMarksOf(card.fittedGrid, card.fittedCells))
    ASSERT_NE(drawing.Pixel(dot.at.x, dot.at.y), kWhite) << dot.at.x << "," << dot.at.y;
}

}  // namespace
}  // namespace tessaro
