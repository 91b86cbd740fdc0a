/*
 * Traces the outlines of small black and white pictures and checks what the store then does with a
 * piece: count, compress, discard, draw and report. Pictures are encoded as BMP bytes, decoded by
 * the scan's header check and handed to ContourScan; results come from the store or from lines
 * captured in the console. Outlines run round white areas, with everything outside the picture
 * counting as black, and pieces are numbered from 1.
 */
#include "image/piece_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "bmp_bytes.h"
#include "image/raster.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::EncodeBmp;
using testing::Picture;
using testing::SetBytes;

class PieceStoreTest : public ::testing::Test {
 protected:
  BufferConsole console;
  BufferConsole logConsole;
  RunLog log{logConsole, [] { return 0; }};
  ConsoleTrace trace{console, log};
  Scan scan{trace};
  PieceStore store{trace};

  // The header check has to come before ContourScan because it decodes the bytes into pixels. The
  // console is cleared in between so that tests see just what tracing and later calls print.
  void Trace(const Picture& p) {
    SetBytes(scan, EncodeBmp(p));
    ASSERT_TRUE(scan.CheckScanHeader());
    console.Clear();
    store.ContourScan(scan);
  }

  // All black but for a white rectangle of 11 x 6 pixels, (4, 3) to (14, 8).
  static Picture WhiteRectangle() {
    Picture p = Picture::Filled(20, 12, true);
    for (int32_t y = 3; y <= 8; ++y)
      for (int32_t x = 4; x <= 14; ++x) p.Set(x, y, false);
    return p;
  }
};

TEST_F(PieceStoreTest, PieceCountIsMinusOneUntilTraced) {
  EXPECT_EQ(store.PieceCount(), -1);
  Trace(Picture::Filled(4, 4, true));
  EXPECT_EQ(store.PieceCount(), 0);
  store.FreeScan(scan);
  EXPECT_EQ(store.PieceCount(), -1);
  EXPECT_TRUE(store.Nodes.empty());
  EXPECT_TRUE(scan.FileBytes().empty());
  EXPECT_TRUE(scan.Pixels().Empty());
}

TEST_F(PieceStoreTest, CompressionKeepsTheCornersOfARectangle) {
  Trace(WhiteRectangle());
  ASSERT_EQ(store.PieceCount(), 1);
  // One node for each pixel side on the outline: 2 * (11 + 6) = 34.
  ASSERT_EQ(store.PiecePolygon(1).size(), 34u);
  store.CompressPiece(1);
  // 8 of 34 nodes would round to 24 %. The expected 21 % fits 7 of 33, the counts without the
  // first node.
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"Left after Compression = 21 %"});
  // Nodes sit in the middle of pixel sides, so a corner shows as two nodes, half a pixel to either
  // side: (15, 3) becomes (14.5, 3) and (15, 3.5).
  EXPECT_EQ(
      store.PiecePolygon(1),
      (Jordan{{4.5, 3}, {14.5, 3}, {15, 3.5}, {15, 8.5}, {14.5, 9}, {4.5, 9}, {4, 8.5}, {4, 3.5}}));
  console.Clear();
  store.CompressPiece(1);
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"Left after Compression = 100 %"});
  EXPECT_EQ(store.PiecePolygon(1).size(), 8u);
}

TEST_F(PieceStoreTest, SinglePixelOutlineKeepsAllItsNodes) {
  // Piece 1 is the outer border of the white area, piece 2 the outline round the black pixel.
  Trace(Picture::FromText({"...", ".#.", "..."}));
  store.CompressPiece(2);
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"Left after Compression = 100 %"});
  EXPECT_EQ(store.PiecePolygon(2).size(), 4u);
}

TEST_F(PieceStoreTest, LongStraightEdgesCollapseAndCurvesStay) {
  // A large white disc: compression must keep it closed and starting at
  // its first node, with fewer nodes, every kept node an original one.
  Picture p = Picture::Filled(60, 60, true);
  // The strict comparison leaves x and y from 6 to 54, so the disc stays clear of the picture's
  // edge.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 60; ++x)
      if ((x - 30) * (x - 30) + (y - 30) * (y - 30) < 25 * 25) p.Set(x, y, false);
  Trace(p);
  ASSERT_EQ(store.PieceCount(), 1);
  const Jordan before = store.PiecePolygon(1);
  store.CompressPiece(1);
  const Jordan after = store.PiecePolygon(1);
  EXPECT_LT(after.size(), before.size());
  EXPECT_EQ(after.front(), before.front());
  // j never moves back, so a kept node that is not found from the last match onward drives j to
  // the end and fails.
  size_t j = 0;
  for (const RealPoint& q : after) {  // a subsequence of the original cycle
    while (j < before.size() && !(before[j] == q)) ++j;
    ASSERT_LT(j, before.size());
  }
}

TEST_F(PieceStoreTest, PolygonIntoABufferReplacesWhatItHeld) {
  Picture p = WhiteRectangle();
  p.Set(17, 10, false);  // a second, one-pixel piece
  Trace(p);
  ASSERT_EQ(store.PieceCount(), 2);
  // 100 points are more than either outline has. The order 1, 2, 1 makes the buffer shrink from 34
  // nodes to 4 and grow back, so leftovers of a longer outline would show.
  Jordan buffer(100, RealPoint{-1, -1});
  for (int32_t piece : {1, 2, 1}) {
    store.PiecePolygon(piece, buffer);
    EXPECT_EQ(buffer, store.PiecePolygon(piece)) << piece;
  }
}

TEST_F(PieceStoreTest, DiscardedPieceIsOnePointAndDrawsNothing) {
  Trace(Picture::FromText({"...", ".#.", "..."}));
  EXPECT_FALSE(store.IsDiscarded(1));
  EXPECT_FALSE(store.IsDiscarded(2));
  store.DiscardPiece(2);
  EXPECT_TRUE(store.IsDiscarded(2));
  EXPECT_FALSE(store.IsDiscarded(1));
  EXPECT_EQ(store.PiecePolygon(2), Jordan{store.PieceStartPoint(2)});
  EXPECT_EQ(store.PieceStartPoint(2), (RealPoint{1.0, 1.5}));
  Raster raster(3, 3);
  store.DrawPiece(raster, 2, kRed);
  for (Colour c : raster.Pixels()) EXPECT_EQ(c, kWhite);
  // Compressing it removes nothing and divides by nothing.
  store.CompressPiece(2);
  EXPECT_EQ(console.Lines(), std::vector<std::string>{"Left after Compression = 100 %"});
  EXPECT_TRUE(store.IsDiscarded(2));
}

TEST_F(PieceStoreTest, DrawPieceHalvesStoredCoordinatesAndLeavesTheClosingLine) {
  Trace(Picture::FromText({"...", ".#.", "..."}));
  Raster raster(3, 3);
  store.DrawPiece(raster, 2, kRed);
  // Nodes (2,3) (3,4) (4,3) (3,2) halve to (1,1) (1,2) (2,1) (1,1): lines
  // from (1,1) to (1,2), to (2,1), to (1,1), each without its end point.
  EXPECT_EQ(raster.PenColour(), kRed);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      const bool drawn = (x == 1 && y == 1) || (x == 1 && y == 2) || (x == 2 && y == 1);
      EXPECT_EQ(raster.Pixel(x, y), drawn ? kRed : kWhite) << x << "," << y;
    }
}

TEST_F(PieceStoreTest, PolygonIsInPixelsFromTheFirstNode) {
  Trace(Picture::FromText({"...", ".#.", "..."}));
  // Stored nodes are doubled coordinates, so (2, 3) reads as (1, 1.5). Round the black pixel the
  // order is left, bottom, right, top, which keeps the white area on the right hand.
  EXPECT_EQ(store.PiecePolygon(2), (Jordan{{1, 1.5}, {1.5, 2}, {2, 1.5}, {1.5, 1}}));
  EXPECT_EQ(store.PieceStartPoint(1), (RealPoint{0.5, 0}));
  EXPECT_EQ(store.PiecePolygon(1).front(), store.PieceStartPoint(1));
}

TEST_F(PieceStoreTest, RetracingRestoresDiscardedAndReducedPieces) {
  Trace(WhiteRectangle());
  store.CompressPiece(1);
  store.DiscardPiece(1);
  store.ContourScan(scan);
  EXPECT_FALSE(store.IsDiscarded(1));
  EXPECT_EQ(store.PiecePolygon(1).size(), 34u);
}

struct StatisticsCase {
  Picture picture;
  std::vector<std::string> lines;
};

TEST_F(PieceStoreTest, StatisticsLines) {
  Picture quarter = Picture::Filled(10, 10, false);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) quarter.Set(x, y, true);
  Picture eighth = Picture::Filled(1, 8, false);
  eighth.Set(0, 3, true);
  // Contour pieces count pixel sides between white and black or the outside: the L-shaped white
  // area has a perimeter of 40, and white runs of 3 and 4 pixels give 8 + 10 = 18. The ratio is
  // black over all pixels, 25 of 100, not 25 of 75.
  const StatisticsCase cases[] = {
      {quarter, {"Contour Pieces = 40", "Black Pixels # = 25", "Black/White = 25 %"}},
      // 12.5 % rounds to the even neighbour.
      {eighth, {"Contour Pieces = 18", "Black Pixels # = 1", "Black/White = 12 %"}},
      {Picture::Filled(3, 3, true),
       {"Contour Pieces = 0", "Black Pixels # = 9", "Black/White = 100 %"}},
  };
  store.ShowStatistics = true;
  for (const auto& c : cases) {
    Trace(c.picture);
    EXPECT_EQ(console.Lines(), c.lines);
  }
  // Without pixels there is no ratio: 0 %.
  auto bytes = EncodeBmp(Picture::Filled(4, 4, false));
  // Bytes 18 to 21 hold the width. Trace would encode a picture afresh and lose this edit, so its
  // steps are repeated here by hand.
  testing::PutI32(bytes, 18, 0);
  SetBytes(scan, bytes);
  ASSERT_TRUE(scan.CheckScanHeader());
  console.Clear();
  store.ContourScan(scan);
  EXPECT_EQ(console.Lines(), (std::vector<std::string>{"Contour Pieces = 0", "Black Pixels # = 0",
                                                       "Black/White = 0 %"}));
}

TEST_F(PieceStoreTest, NoStatisticsWhenSwitchedOff) {
  Trace(WhiteRectangle());
  EXPECT_TRUE(console.Lines().empty());
}

}  // namespace
}  // namespace tessaro
