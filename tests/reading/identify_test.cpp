/*
 * Paints or renders pages in memory, writes them as bitmaps and takes them through loading,
 * tracing and card identification. Ownership, point tests and moments are compared exactly with
 * what a Contour computes from the same outlines; other tests check refusals, console lines and
 * the result drawing. The order of calls matters: pieces exist only after the trace, and
 * identification compresses the cards' outlines, so tests that need them as traced copy them
 * first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "drawing/page_drawing.h"
#include "pipeline_fixture.h"
#include "reading/drawn_page.h"
#include "shape/contour.h"
#include "shape/point_inside.h"
#include "testsupport/identified_page.h"
#include "testsupport/outline_box.h"
#include "punch/punch.h"

namespace tessaro {
namespace {

using testing::PipelineRig;
using testing::ScratchDir;

// Loads a page into the pipeline's scan and traces it.
void LoadPage(PipelineRig& rig, const punch::CoverageImage& image, const std::string& name) {
  const auto path = ScratchDir("identify") / (name + ".bmp");
  punch::WriteFileBytes(path.string(), punch::EncodeBmp(image));
  // The ASSERT macros need a function that returns void, so the helper hands nothing back and
  // leaves its result in the rig.
  ASSERT_TRUE(rig.pipeline.LoadScan(
      [&](Scan& scan) { return scan.LoadScanFile(path.string()) && scan.CheckScanHeader(); }));
  ASSERT_TRUE(rig.pipeline.TracePieces());
  // Drops what loading and tracing may have written, so that a test sees only the lines of the
  // identification.
  rig.console.Clear();
}

// A page of one even coverage, where 1 is white and 0 black. The cast comes before the
// multiplication, so the pixel count is worked out in size_t and not in int.
punch::CoverageImage Blank(int w, int h, double dpi, float value) {
  punch::CoverageImage image;
  image.width = w;
  image.height = h;
  image.dpi = dpi;
  image.coverage.assign(static_cast<size_t>(w) * h, value);
  return image;
}

// Works out every owner again the plain way, candidate by candidate over all other pieces, and
// demands the same answer from OwnerOf for each index.
TEST(IdentifyCards, OwnershipIsThatOfTheWindingTestOverEveryCard) {
  std::vector<std::string> lines = {"OWNERSHIP 1 ABCDEFGHIJ", "OWNERSHIP 2 KLMNOPQRST",
                                    "OWNERSHIP 3 0123456789"};
  punch::PageSpec page = punch::DeckPage(lines, 150);
  page.cards[0].rotationDeg = 2;
  page.cards[2].rotationDeg = -1;
  page.dust.count = 80;
  page.dust.areaOfHole = 1.0;  // hole-sized specks: some pass the hole screening outside cards
  page.seed = 4;
  page.widthMm += 40;  // room on the right for a white patch with a hole, which is no card
  punch::CoverageImage image = punch::RenderCoverage(page);
  // At 150 dpi the added 40 mm are about 236 pixels, so a patch 60 pixels wide that starts 100
  // pixels from the right edge stays within the added room.
  const int x0 = image.width - 100, y0 = 40;
  for (int y = y0; y < y0 + 60; ++y)
    for (int x = x0; x < x0 + 60; ++x) image.coverage[y * image.width + x] = 1.0f;
  // The black spot is 8 by 19 pixels, about 1.35 by 3.2 mm at 150 dpi. That is near the size of a
  // punched hole, so it can pass the hole screening although no card is round it.
  for (int y = y0 + 20; y < y0 + 39; ++y)
    for (int x = x0 + 26; x < x0 + 34; ++x) image.coverage[y * image.width + x] = 0.0f;
  PipelineRig rig;
  LoadPage(rig, image, "ownership");
  ASSERT_TRUE(rig.pipeline.IdentifyCards());

  ReadingPipeline& p = rig.pipeline;
  const PieceStore& pieces = p.Pieces();
  const int32_t n = pieces.PieceCount();
  // The candidates in their order (the first whose outline holds a piece
  // owns it), the other pieces in any.
  std::vector<std::pair<int32_t, int32_t>> candidates;  // (position, piece)
  integers others;
  for (int32_t i = 1; i <= n; ++i) {
    // Position 0 marks a piece that is no candidate.
    if (const int32_t k = p.CandidatePosition(i); k != 0) {
      candidates.emplace_back(k, i);
    } else {
      others.push_back(i);
    }
  }
  // Pairs sort by their first member, the position, not by piece number; ownership depends on this
  // order.
  std::sort(candidates.begin(), candidates.end());
  integers expected(n + 1, 0);
  Contour work;
  for (const auto& candidate : candidates) {
    const int32_t c = candidate.second;
    // A candidate counts as its own owner even when it was discarded, so this comes before the
    // test that skips it. A discarded candidate can own no other piece.
    expected[c] = c;
    if (pieces.IsDiscarded(c)) continue;
    work.AssignPolygon(pieces.PiecePolygon(c));
    for (const int32_t h : others) {
      // A piece that already has an owner is passed over, so where two candidates hold the same
      // start point the earlier one keeps it.
      if (pieces.IsDiscarded(h) || expected[h] != 0) continue;
      if (work.PointInContour(pieces.PieceStartPoint(h))) expected[h] = c;
    }
  }
  integers owners(n + 1, 0);
  // Pieces count from 1. Index 0 is compared too and must have owner 0, the value `expected` is
  // filled with.
  for (int32_t i = 0; i <= n; ++i) owners[i] = p.OwnerOf(i);
  EXPECT_EQ(owners, expected);
  int cards = 0, unowned = 0;
  for (int32_t i = 1; i <= n; ++i) {
    cards += p.IsAcceptedCard(i);
    unowned += !pieces.IsDiscarded(i) && p.OwnerOf(i) == 0;
  }
  EXPECT_EQ(cards, 3);
  EXPECT_GT(unowned, 0) << "the hole in the white patch belongs to no card";
}

// The cards' outlines as traced and as kept after compression answer as the
// winding test over the page: at every piece's start point, and of a kept
// outline on a lattice of half pixels 3.5 pixels apart over its box and
// 10 pixels round it (near and far from every run of edges, on the rows of
// vertices and between them).
TEST(IdentifyCards, CardOutlinesAnswerAsTheWindingTestNearAndFar) {
  punch::PageSpec page = punch::DeckPage({"INSIDE 0123456789", "OUTSIDE ABCDEFGHIJ"}, 150);
  page.cards[0].rotationDeg = 3;
  page.cards[1].rotationDeg = -0.5;
  page.dust.count = 30;
  page.seed = 9;
  PipelineRig rig;
  LoadPage(rig, punch::RenderCoverage(page), "inside");
  ReadingPipeline& p = rig.pipeline;
  const PieceStore& pieces = p.Pieces();
  const int32_t n = pieces.PieceCount();
  std::vector<Jordan> traced(static_cast<size_t>(n) + 1);
  for (int32_t i = 1; i <= n; ++i) traced[i] = pieces.PiecePolygon(i);
  ASSERT_TRUE(p.IdentifyCards());
  std::vector<RealPoint> starts;
  for (int32_t i = 1; i <= n; ++i) starts.push_back(traced[i].front());

  // Asks both point tests about every point and counts all differences, but prints only the first
  // five places, to keep the output readable when an outline goes wrong. At least one point must
  // lie inside, since two tests that always said no would also agree.
  auto expectSame = [](const Jordan& outline, const std::vector<RealPoint>& points, int32_t card,
                       const char* which) {
    Contour reference;
    reference.AssignPolygon(outline);
    const PointInside test(outline);
    int differ = 0, inside = 0;
    for (const RealPoint& t : points) {
      const bool expected = reference.PointInContour(t);
      inside += expected;
      if (test.Contains(t) != expected && ++differ <= 5)
        ADD_FAILURE() << which << " card " << card << ": differs at (" << t.x << ", " << t.y << ")";
    }
    EXPECT_EQ(differ, 0) << which << " card " << card;
    EXPECT_GT(inside, 0) << which << " card " << card;
  };
  int cards = 0;
  for (int32_t c = 1; c <= n; ++c) {
    if (!p.IsAcceptedCard(c)) continue;
    ++cards;
    expectSame(traced[c], starts, c, "traced");
    const Jordan kept = pieces.PiecePolygon(c);
    const auto [x0, y0, x1, y1] = tessaro::testing::BoxOf(kept);
    // The lattice starts as a copy of the start points, so the kept outline is asked about those
    // as well as about its surroundings.
    std::vector<RealPoint> lattice = starts;
    for (double y = y0 - 10; y <= y1 + 10; y += 3.5)
      for (double x = x0 - 10; x <= x1 + 10; x += 3.5) lattice.push_back({x, y});
    expectSame(kept, lattice, c, "kept");
  }
  EXPECT_EQ(cards, 2);
}

TEST(IdentifyCards, PieceMomentsAreThoseOfEachTracedOutline) {
  punch::PageSpec page = punch::DeckPage({"MOMENTS 0123456789", "(+*/-=$,.) ABC"}, 150);
  page.cards[1].rotationDeg = 1.5;
  page.dust.count = 40;
  page.seed = 6;
  PipelineRig rig;
  LoadPage(rig, punch::RenderCoverage(page), "moments");
  // The outlines before the identification compresses the cards' ones.
  ReadingPipeline& p = rig.pipeline;
  const PieceStore& pieces = p.Pieces();
  std::vector<Jordan> outlines(static_cast<size_t>(pieces.PieceCount()) + 1);
  for (int32_t i = 1; i <= pieces.PieceCount(); ++i) outlines[i] = pieces.PiecePolygon(i);
  ASSERT_TRUE(p.IdentifyCards());
  int holes = 0;
  for (int32_t i = 1; i <= pieces.PieceCount(); ++i) {
    Contour c;
    c.AssignPolygon(outlines[i]);
    c.ComputeArea();
    // An outline with less than one square pixel of area, whatever the sign of that area, is left
    // out of the comparison.
    if (std::abs(c.AreaMoments.Area) < 1.0) continue;
    c.ComputeAreaMoments();
    const ShapeMoments m = p.PieceOutlineMoments(i);
    // Exact equality, not a tolerance: sums taken in another order could already differ in their
    // last digits and fail here.
    EXPECT_EQ(m.Area, c.AreaMoments.Area) << i;
    EXPECT_EQ(m.Centroid, c.AreaMoments.Centroid) << i;
    EXPECT_EQ(m.MomentXX, c.AreaMoments.MomentXX) << i;
    EXPECT_EQ(m.MomentYY, c.AreaMoments.MomentYY) << i;
    EXPECT_EQ(m.MomentXY, c.AreaMoments.MomentXY) << i;
    EXPECT_EQ(m.Axis, c.AreaMoments.Axis) << i;
    // Counts the compared pieces that were kept and are no card. Requiring more than 20 makes sure
    // that the test has covered real holes and not just cards and discarded specks.
    holes += !pieces.IsDiscarded(i) && !p.IsAcceptedCard(i);
  }
  EXPECT_GT(holes, 20);
}

// Without any white there is nothing to consider as a card, so the outcome alone tells of the
// failure. A white shape that is considered and refused does leave a console line, as a later test
// shows.
TEST(IdentifyCards, AllBlackPictureHasNoCandidateAndSaysNothing) {
  PipelineRig rig;
  LoadPage(rig, Blank(40, 30, 150, 0.0f), "black");
  const Identification found = rig.pipeline.IdentifyCards();
  EXPECT_FALSE(found);
  EXPECT_EQ(found.outcome, Identification::Outcome::NoCandidate);
  EXPECT_TRUE(rig.console.Lines().empty());
}

TEST(IdentifyCards, NoiseStopsTheTraceAtItsBudgetAndNothingIsKept) {
  // A white pixel every third pixel: 6000 pieces where a page of this size
  // can hold no more than a few thousand.
  punch::CoverageImage image = Blank(300, 180, 150, 0.0f);
  // Rows 0, 3, ..., 177 are 60 and columns 0, 3, ..., 297 are 100, which makes the 6000 white
  // pixels, each parted from the next by two black ones.
  for (int y = 0; y < 180; y += 3)
    for (int x = 0; x < 300; x += 3) image.coverage[y * 300 + x] = 1.0f;
  const auto path = ScratchDir("identify") / "noise.bmp";
  punch::WriteFileBytes(path.string(), punch::EncodeBmp(image));
  PipelineRig rig;
  // LoadPage cannot be used here, because it asserts that the trace succeeds and this trace has to
  // stop.
  ASSERT_TRUE(rig.pipeline.LoadScan(
      [&](Scan& scan) { return scan.LoadScanFile(path.string()) && scan.CheckScanHeader(); }));
  const Identification found = rig.pipeline.TraceAndIdentify();
  EXPECT_FALSE(found);
  EXPECT_EQ(found.outcome, Identification::Outcome::TooManyPieces);
  EXPECT_EQ(rig.pipeline.Pieces().PieceCount(), 0);
}

TEST(IdentifyCards, WhiteShapesThatAreNoCardsAreDiscardedWithFouteboel) {
  PipelineRig rig;
  punch::CoverageImage image = Blank(300, 200, 150, 0.0f);
  // A white patch of 100 by 60 pixels gets as far as being a candidate and fails on its shape,
  // hence NoCardShape and not NoCandidate.
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 120; ++x) image.coverage[y * 300 + x] = 1.0f;
  LoadPage(rig, image, "square");
  const Identification found = rig.pipeline.IdentifyCards();
  EXPECT_FALSE(found);
  EXPECT_EQ(found.outcome, Identification::Outcome::NoCardShape);
  EXPECT_EQ(found.cards, 0);
  EXPECT_EQ(rig.console.Lines(), std::vector<std::string>{"fouteboel"});
  for (int32_t i = 1; i <= rig.pipeline.Pieces().PieceCount(); ++i)
    EXPECT_TRUE(rig.pipeline.Pieces().IsDiscarded(i));
}

TEST(IdentifyCards, ScreeningDiscardsThePieceItIsGiven) {
  // Two white squares: the one screened is discarded, whichever outline was
  // asked for last.
  PipelineRig rig;
  punch::CoverageImage image = Blank(300, 200, 150, 0.0f);
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 120; ++x) image.coverage[y * 300 + x] = 1.0f;
  for (int y = 100; y < 160; ++y)
    for (int x = 150; x < 250; ++x) image.coverage[y * 300 + x] = 1.0f;
  LoadPage(rig, image, "two-squares");
  const PieceStore& pieces = rig.pipeline.Pieces();
  ASSERT_GE(pieces.PieceCount(), 2);
  Ponskaart model;
  // 150 dots per inch over 25.4 mm is about 5.91 pixels per millimetre, the density Blank gave the
  // page. Model and picture have to share one scale for their comparison to mean anything.
  model.Resolution = 150 / 25.4;
  model.InitCardModel(model.Resolution);
  model.BuildModel();
  Contour first;
  first.AssignPolygon(pieces.PiecePolygon(1));
  // The result is dropped on purpose. The call makes piece 2 the last one asked for, so a
  // screening that went by the latest outline would discard piece 2 in place of piece 1.
  pieces.PiecePolygon(2);
  EXPECT_FALSE(rig.pipeline.MatchesModel(1, first, model, false));
  EXPECT_TRUE(pieces.IsDiscarded(1));
  EXPECT_FALSE(pieces.IsDiscarded(2));
}

TEST(IdentifyCards, ConsoleReportOfAnAcceptedCard) {
  PipelineRig rig;
  LoadPage(rig, punch::RenderCoverage(punch::DeckPage({"REPORT"}, 150)), "report");
  ASSERT_TRUE(rig.pipeline.IdentifyCards());
  const auto& l = rig.console.Lines();
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0], "Area, Trace and Determinant:");
  // The first 45 characters vary with the page, so only the label behind them is checked. A line
  // shorter than that would make substr throw.
  EXPECT_EQ(l[1].substr(45), "   : specimen");
  EXPECT_EQ(l[2].substr(45), "   : model");
  EXPECT_TRUE(l[3] == "Axes Allright" || l[3] == "Axes Reversed") << l[3];
  // rfind with position 0 can match only at the start of the line, so a result of 0 means that the
  // line begins with this text; what follows it is left open.
  EXPECT_EQ(l[4].rfind("Best Fit = ", 0), 0u);
  EXPECT_EQ(l[5].rfind("Left after Compression = ", 0), 0u);
  EXPECT_EQ(l[6], "Punched inside / outside = 0 ms");  // the test clock stands still
}

TEST(ResultDrawing, ColoursContinueFromOneProcessToTheNext) {
  PipelineRig rig;
  LoadPage(rig, punch::RenderCoverage(punch::DeckPage({"COLOURS"}, 100)), "colours");
  const Identification found = rig.pipeline.IdentifyCards();
  ASSERT_TRUE(found);
  ColourCycle colours;
  // This drawing is made only to move the colour cycle on; its raster is dropped.
  PageDrawing(IdentifiedPage(rig.pipeline, found), colours);
  const int first = colours.Position();
  ASSERT_TRUE(rig.pipeline.TracePieces());
  const Identification again = rig.pipeline.IdentifyCards();
  ASSERT_TRUE(again);
  const Raster shown = PageDrawing(IdentifiedPage(rig.pipeline, again), colours);
  EXPECT_NE(colours.Position(), first);
  // The card, its holes and the black model outline are on the drawing.
  ASSERT_EQ(shown.Width(), rig.pipeline.GetScan().ScanWidth);
  // The position left after drawing tells the last colour used: 1 is red, 2 is lime, otherwise
  // blue. On a page with one card that is the card's colour.
  const Colour cardColour = colours.Position() == 1   ? kRed
                            : colours.Position() == 2 ? kLime
                                                      : kBlue;
  const auto& px = shown.Pixels();
  EXPECT_GT(std::count(px.begin(), px.end(), cardColour), 100);
  EXPECT_GT(std::count(px.begin(), px.end(), kBlack), 100);
}

// The window paints the result from outlines: with no card read they must
// give exactly the pixels of the raster drawing, and move the colour cycle
// on the same way.
TEST(ResultDrawing, OutlinesRenderTheRasterDrawingExactly) {
  PipelineRig rig;
  LoadPage(rig, punch::RenderCoverage(punch::DeckPage({"OUTLINES 1", "OUTLINES 22"}, 100)),
           "outlines");
  const Identification found = rig.pipeline.IdentifyCards();
  ASSERT_TRUE(found);
  const ScanPage page = IdentifiedPage(rig.pipeline, found);
  // Each drawing moves its cycle on, so each gets its own, started at the same position. With one
  // shared cycle the second drawing could come out in other colours.
  ColourCycle forOutlines(2), forRaster(2);
  const VectorDrawing outlines = PageOutlines(page, forOutlines);
  const Raster raster = PageDrawing(page, forRaster);
  EXPECT_EQ(forRaster.Position(), forOutlines.Position());
  EXPECT_EQ(outlines.Render().Pixels(), raster.Pixels());
  // Keeps the test from passing on two drawings with next to nothing on them.
  EXPECT_GT(outlines.strokes.size(), 4u);
}

TEST(ResultDrawing, PolygonCoordinatesRoundHalfToEven) {
  Raster r(10, 10);
  // 2.5 goes to 2 and 3.5 to 4, both even. Rounding halves up would give (3, 3) and (4, 3) and
  // leave row 2 white.
  DrawPolygon({{2.5, 2.5}, {3.5, 2.5}}, r, kBlack);  // from (4, 2) to (2, 2) and back
  EXPECT_EQ(r.Pixel(2, 2), kBlack);
  EXPECT_EQ(r.Pixel(4, 2), kBlack);
  EXPECT_EQ(r.Pixel(5, 2), kWhite);
  EXPECT_EQ(r.Pixel(1, 2), kWhite);
}

}  // namespace
}  // namespace tessaro
