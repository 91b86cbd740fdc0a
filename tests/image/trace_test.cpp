/*
 * Checks how the border between black and white in a 1-bit scan is turned into closed rings of
 * nodes, with the area outside the picture counting as black. A fixture encodes a small picture as
 * BMP bytes, loads it into a scan whose header must be checked first, then traces it into a store.
 * Outlines worked out by hand pin down coordinates, direction and corner contacts, and a slower
 * reference trace then judges several hundred generated pictures. The last tests cover scans that
 * must yield nothing.
 */
#include "image/trace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/runlog.h"
#include "bmp_bytes.h"
#include "image/piece_store.h"
#include "testsupport/reference_trace.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::EncodeBmp;
using testing::Picture;
using testing::ReferenceTrace;
using testing::SetBytes;

// Member order matters: the log takes its console, the trace takes both, and the scan and store
// take the trace, so each must be declared after what it is given.
class TraceTest : public ::testing::Test {
 protected:
  BufferConsole console;
  BufferConsole logConsole;
  RunLog log{logConsole, [] { return 1000; }};
  ConsoleTrace trace{console, log};
  Scan scan{trace};
  PieceStore store{trace};

  void Load(const Picture& p) {
    SetBytes(scan, EncodeBmp(p));
    ASSERT_TRUE(scan.CheckScanHeader());
  }

  void Trace(const Picture& p) {
    Load(p);
    store.ContourScan(scan);
  }

  // Walks the next links from the piece's start node until they return to it, so the ring must be
  // closed. The links are replaced by 0, which lets tests compare positions alone. Pieces are
  // numbered from 1.
  std::vector<ContourNode> Cycle(int32_t piece) const {
    std::vector<ContourNode> out;
    const int32_t s = store.Pieces[piece];
    int32_t c = s;
    do {
      out.push_back({store.Nodes[c].x, store.Nodes[c].y, 0});
      c = store.Nodes[c].next;
    } while (c != s);
    return out;
  }
};

TEST_F(TraceTest, AllBlackHasNoSegments) {
  Trace(Picture::Filled(9, 4, true));
  EXPECT_EQ(store.NodeCount, 0);
  EXPECT_EQ(store.PieceCount(), 0);
  EXPECT_EQ(store.BlackPixelCount, 36);
}

TEST_F(TraceTest, AllWhiteIsOneFrameAlongTheEdge) {
  Trace(Picture::Filled(3, 2, false));
  ASSERT_EQ(store.PieceCount(), 1);
  // One node per pixel side on the border: 2 * (3 + 2) = 10. Coordinates are doubled, so the
  // middle of the first pixel's top side is (1, 0) and the next is (3, 0).
  EXPECT_EQ(store.NodeCount, 10);
  const auto frame = Cycle(1);
  ASSERT_EQ(frame.size(), 10u);
  EXPECT_EQ(frame[0], (ContourNode{1, 0, 0}));
  // Clockwise on the screen (black outside on the left): along the top edge
  // to the right first.
  EXPECT_EQ(frame[1], (ContourNode{3, 0, 0}));
  EXPECT_EQ(store.BlackPixelCount, 0);
}

TEST_F(TraceTest, BlackCentreGivesFrameAndDiamond) {
  Trace(Picture::FromText({"...", ".#.", "..."}));
  ASSERT_EQ(store.PieceCount(), 2);
  EXPECT_EQ(Cycle(1).size(), 12u);
  EXPECT_EQ(Cycle(1)[0], (ContourNode{1, 0, 0}));
  // The centre pixel spans 2 to 4 in doubled coordinates. Its side middles run left, bottom,
  // right, top, which keeps black on the left here too.
  EXPECT_EQ(Cycle(2), (std::vector<ContourNode>{{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {3, 2, 0}}));
  EXPECT_EQ(store.BlackPixelCount, 1);
}

TEST_F(TraceTest, BlackPixelsTouchingAtACornerAreOneRegion) {
  Trace(Picture::FromText({"....", ".#..", "..#.", "...."}));
  ASSERT_EQ(store.PieceCount(), 2);  // the frame and one outline round both
  EXPECT_EQ(Cycle(2).size(), 8u);
}

TEST_F(TraceTest, WhitePixelsTouchingAtACornerAreTwoRegions) {
  Trace(Picture::FromText({"####", "#.##", "##.#", "####"}));
  ASSERT_EQ(store.PieceCount(), 2);
  EXPECT_EQ(Cycle(1).size(), 4u);
  EXPECT_EQ(Cycle(2).size(), 4u);
}

TEST_F(TraceTest, BlackColumnOnTheLeftEdgeMergesWithTheSurroundings) {
  Trace(Picture::FromText({"#...", "#...", "#..."}));
  ASSERT_EQ(store.PieceCount(), 1);
  // The first white pixel of the top row is at x = 1, so the middle of its top side is 2 * 1 + 1 =
  // 3.
  EXPECT_EQ(Cycle(1)[0], (ContourNode{3, 0, 0}));
  EXPECT_EQ(store.NodeCount, 2 * (3 + 3));
}

TEST_F(TraceTest, BothPassesAreTimedInTheRunLog) {
  Trace(Picture::Filled(5, 5, false));
  // The fixture's clock stands still at 1000, so both durations come out as 0.
  EXPECT_EQ(logConsole.Lines(),
            (std::vector<std::string>{"Contouring pass I = 0 ms", "Contouring pass II = 0 ms"}));
}

TEST_F(TraceTest, PassesAgreeAndYieldOncePerVertexRow) {
  std::mt19937 rng(7);
  Load(Picture::Random(70, 9, 0.4, rng));
  int calls = 0;
  TracePass(store, scan, false, trace, [&calls] { ++calls; });
  // Nine pixel rows have ten rows of vertices, counting the top and bottom edges.
  EXPECT_EQ(calls, 10);
  const int32_t counted = store.NodeCount;
  // The first pass's count sizes the node array, so this must come between the two passes.
  store.Nodes.assign(2 * static_cast<size_t>(counted) + 1, ContourNode{});
  TracePass(store, scan, true, trace);
  EXPECT_EQ(store.NodeCount, counted);
}

TEST_F(TraceTest, BlockCodeWeighsTheFourPixels) {
  Load(Picture::FromText({"#.", ".."}));
  // A vertex weighs its upper left pixel 8, upper right 4, lower left 2 and lower right 1, each
  // counted when black or outside.
  EXPECT_EQ(BlockCode(scan, 0, 0), 8 + 4 + 2 + 1);  // corner: three outside pixels and a black one
  EXPECT_EQ(BlockCode(scan, 1, 1), 8);
  EXPECT_EQ(BlockCode(scan, 2, 1), 4 + 1);
  EXPECT_EQ(BlockCode(scan, 1, 2), 2 + 1);
}

// The whole-word trace against the vertex-by-vertex reference on many small
// pictures: widths around the byte and word boundaries, thin and empty-ish
// pictures, diagonal touches from random noise of every density.
TEST_F(TraceTest, MatchesTheVertexByVertexReference) {
  std::mt19937 rng(20240611);
  const int32_t widths[] = {1,  2,  3,  7,  8,  9,   15,  16,  17,  31, 32,
                            33, 63, 64, 65, 66, 100, 127, 128, 129, 130};
  const double shares[] = {0.02, 0.3, 0.5, 0.7, 0.98};
  int pictures = 0;
  for (int32_t width : widths) {
    for (int32_t height : {1, 2, 3, 5, 12}) {
      for (double share : shares) {
        const Picture p = Picture::Random(width, height, share, rng);
        Load(p);
        // The same store serves every picture, so anything left over from a larger one would show
        // up as a difference.
        store.ContourScan(scan);
        const ReferenceTrace ref(scan);
        ASSERT_EQ(store.NodeCount, ref.nodeCount) << width << "x" << height << " share " << share;
        ASSERT_EQ(store.BlackPixelCount, ref.blackPixels) << width << "x" << height;
        ASSERT_EQ(store.Nodes, ref.nodes) << width << "x" << height << " share " << share;
        ASSERT_EQ(store.Pieces, ref.pieces) << width << "x" << height;
        ++pictures;
      }
    }
  }
  // Blocky pictures: rectangles of either colour, touching the edges.
  for (int round = 0; round < 200; ++round) {
    const int32_t width = std::uniform_int_distribution<int32_t>(1, 140)(rng);
    const int32_t height = std::uniform_int_distribution<int32_t>(1, 14)(rng);
    Picture p = Picture::Filled(width, height, round % 2 == 0);
    for (int r = 0; r < 6; ++r) {
      const int32_t x0 = std::uniform_int_distribution<int32_t>(0, width - 1)(rng);
      const int32_t y0 = std::uniform_int_distribution<int32_t>(0, height - 1)(rng);
      // Drawing the far corner from x0 upwards keeps each rectangle at least one pixel wide and
      // inside the picture.
      const int32_t x1 = std::uniform_int_distribution<int32_t>(x0, width - 1)(rng);
      const int32_t y1 = std::uniform_int_distribution<int32_t>(y0, height - 1)(rng);
      // Colours alternate and later rectangles paint over earlier ones, which can leave holes and
      // nested regions.
      const bool colour = r % 2 == 0;
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) p.Set(x, y, colour);
    }
    Load(p);
    store.ContourScan(scan);
    const ReferenceTrace ref(scan);
    ASSERT_EQ(store.Nodes, ref.nodes) << width << "x" << height << " round " << round;
    ASSERT_EQ(store.Pieces, ref.pieces);
    ASSERT_EQ(store.BlackPixelCount, ref.blackPixels);
    ++pictures;
  }
  // 21 widths * 5 heights * 5 shares + 200 blocky rounds = 725, so this fails if the loops are cut
  // down much.
  EXPECT_GT(pictures, 700);
}

TEST_F(TraceTest, ScanThatIsNotProperTracesNothing) {
  auto bytes = EncodeBmp(Picture::Filled(8, 8, false));
  // Offset 28 of a BMP holds the bits per pixel; 8 makes the header check fail.
  bytes[28] = 8;
  SetBytes(scan, bytes);
  ASSERT_FALSE(scan.CheckScanHeader());
  store.ContourScan(scan);
  EXPECT_EQ(store.PieceCount(), 0);
  EXPECT_EQ(store.NodeCount, 0);
  // Not even the two timing lines may appear.
  EXPECT_TRUE(logConsole.Lines().empty());
}

TEST_F(TraceTest, PicturesWithoutPixelsTraceNothing) {
  for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {-7, 5}, {-7, -3}, {5, 0}}) {
    auto bytes = EncodeBmp(Picture::Filled(5, 5, false));
    // Offsets 18 and 22 are the BMP's width and height. These sizes pass the header check, so the
    // trace itself has to cope with zero and negative values.
    testing::PutI32(bytes, 18, w);
    testing::PutI32(bytes, 22, h);
    SetBytes(scan, bytes);
    ASSERT_TRUE(scan.CheckScanHeader()) << w << "x" << h;
    store.ContourScan(scan);
    EXPECT_EQ(store.PieceCount(), 0) << w << "x" << h;
    EXPECT_EQ(store.BlackPixelCount, 0);
  }
}

}  // namespace
}  // namespace tessaro
