// The picture limits, the trace budget, and BMPs stored top-down.
#include "image/limits.h"

#include <gtest/gtest.h>

#include <string>

#include "base/trace.h"
#include "bmp_bytes.h"
#include "image/piece_store.h"
#include "image/scan.h"
#include "image/trace_budget.h"

namespace tessaro {
namespace {

using testing::EncodeBmp;
using testing::Picture;
using testing::PutI32;

TEST(PictureLimits, SidesAndPixelCountAreCheckedAndNamed) {
  struct Case {
    int64_t width, height, maxPixels;
    const char* refusal;  // nullptr: within the limits
  };
  // The limits are inclusive and take the height by its magnitude. A3 at 1200 dpi has 14031 *
  // 19843 = 278417133 pixels and fits under 300000000. A square of 20000 has 400000000, refused by
  // default but accepted when the limit is raised to exactly that; 100 by 100 passes at 10000 and
  // fails at 9999.
  const Case cases[] = {
      {14031, 19843, kDefaultMaxPixels, nullptr},   // A3 at 1200 dpi
      {19843, -14031, kDefaultMaxPixels, nullptr},  // top-down, landscape
      {kMaxPictureSide, 1, kDefaultMaxPixels, nullptr},
      {kMaxPictureSide + 1, 1, kDefaultMaxPixels, "largest side of 100000 pixels"},
      {1, -(kMaxPictureSide + 1), kDefaultMaxPixels, "largest side of 100000 pixels"},
      {46000, 46000, kDefaultMaxPixels, "over the pixel limit of 300000000"},
      {20000, 20000, kDefaultMaxPixels, "(raise it with --max-pixels)"},
      {20000, 20000, 400000000, nullptr},  // raised
      {100, 100, 9999, "over the pixel limit of 9999"},
      {100, 100, 10000, nullptr},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    PictureLimits limits;
    limits.maxPixels = c.maxPixels;
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(CheckPictureSize(c.width, c.height, limits)) << what;
      continue;
    }
    // The exception is caught by hand because its message has to be compared as well as its type.
    // ADD_FAILURE records a size that passed wrongly and lets the remaining cases run.
    try {
      CheckPictureSize(c.width, c.height, limits);
      ADD_FAILURE() << what << " passed";
    } catch (const LimitError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

TEST(PictureLimits, FileSizeFollowsThePixelLimit) {
  PictureLimits limits;
  EXPECT_NO_THROW(CheckFileSize(limits.MaxFileBytes(), limits));
  EXPECT_THROW(CheckFileSize(limits.MaxFileBytes() + 1, limits), LimitError);
  // An uncompressed 32-bit A3 page at 1200 dpi fits.
  EXPECT_NO_THROW(CheckFileSize(int64_t{14031} * 19843 * 4 + 54, limits));
  limits.maxPixels = 1000;
  // The largest file shrinks with the pixel limit: at 1000 pixels, a file of 2097152 bytes is
  // already refused.
  EXPECT_THROW(CheckFileSize(int64_t{1} << 21, limits), LimitError);
}

class TraceBudgetTest : public ::testing::Test {
 protected:
  // Has to return void because it uses a fatal assertion. The header is checked here so that the
  // tests can go straight to ContourScan.
  void Load(const Picture& p) {
    scan.LoadScanBytes(EncodeBmp(p));
    ASSERT_TRUE(scan.CheckScanHeader());
  }
  // Declared first because members are initialised in order of declaration, and both the scan and
  // the store are constructed from it.
  const Trace quiet{};
  Scan scan{quiet};
  PieceStore store{quiet};
};

// A checkerboard is the densest outline a picture can have: two segments
// per pixel, a piece for every second pixel.
Picture Checkerboard(int32_t w, int32_t h) {
  Picture p = Picture::Filled(w, h, false);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.Set(x, y, (x + y) % 2 == 0);
  return p;
}

// Running over the budget is reported by an exception, and the store must not keep the pieces
// traced up to then. Nodes may still hold a single entry, while both counts must be back at 0.
TEST_F(TraceBudgetTest, NoiseStopsTheTraceAndLeavesTheStoreEmpty) {
  Load(Checkerboard(300, 200));
  try {
    store.ContourScan(scan);
    FAIL() << "traced " << store.PieceCount() << " pieces";
  } catch (const TooManyPiecesError& e) {
    EXPECT_STREQ(e.what(), "too many pieces: not a scan of cards");
  }
  EXPECT_EQ(store.PieceCount(), 0);
  EXPECT_EQ(store.NodeCount, 0);
  EXPECT_LE(store.Nodes.size(), 1u);
}

TEST_F(TraceBudgetTest, OffTheWholeNoiseIsTraced) {
  Load(Checkerboard(300, 200));
  store.UseBudget = false;
  store.ContourScan(scan);
  // The side neighbours of a white pixel are all black, and white pixels meeting at a corner are
  // not joined, so 60000 pixels give 30000 pieces.
  EXPECT_EQ(store.PieceCount(), 300 * 200 / 2);  // every white pixel
}

TEST(TraceBudget, GrowsWithThePageAndHasOneCardAtLeast) {
  const TraceBudget small = TraceBudgetFor(10, 10);
  // Pages of 1 and 100 pixels get the same number of pieces, which shows the lower bound and not
  // the area at work.
  EXPECT_EQ(small.maxPieces, TraceBudgetFor(1, 1).maxPieces);  // one card's worth
  EXPECT_GE(small.maxPieces, 1 + 80 * kBudgetHolesPerColumn);
  const TraceBudget a4 = TraceBudgetFor(2480, 3508);  // A4 at 300 dpi
  const TraceBudget twice = TraceBudgetFor(2 * 2480, 3508);
  // Doubling the width doubles the area, so both budgets should double; the tolerance leaves room
  // for rounding and small fixed parts.
  EXPECT_NEAR(static_cast<double>(twice.maxSegments) / a4.maxSegments, 2.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(twice.maxPieces) / a4.maxPieces, 2.0, 1e-3);
  // Well below a checkerboard's two segments and half a piece per pixel.
  EXPECT_LT(a4.maxSegments, 2480 * 3508);
  // For A4 this bound is 434992 pieces, a tenth of the 4349920 that a checkerboard of the same
  // size would give.
  EXPECT_LT(a4.maxPieces, 2480 * 3508 / 20);
}

// A BMP with a negative height holds its rows top row first.
std::vector<uint8_t> TopDown(const Picture& p) {
  std::vector<uint8_t> bytes = EncodeBmp(p);
  const size_t stride = static_cast<size_t>(testing::StrideOf(p.width));
  // The first 62 bytes are the headers and the palette. The pixels follow directly because
  // EncodeBmp is called without a gap.
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 62);
  // EncodeBmp stores the bottom row first, so the picture's top row is the last in its bytes.
  // Walking backwards puts it first: with 5 rows of 4 bytes, the row at byte 78 is copied before
  // the others.
  for (int32_t row = p.height - 1; row >= 0; --row) {
    const auto start = bytes.begin() + 62 + static_cast<std::ptrdiff_t>(row * stride);
    out.insert(out.end(), start, start + static_cast<std::ptrdiff_t>(stride));
  }
  PutI32(out, 22, -p.height);
  return out;
}

TEST(TopDownBmp, IsReadWithItsRowsTurnedRound) {
  const Picture p = Picture::FromText({
      "........",
      ".###....",
      ".#.#..#.",
      ".###....",
      "........",
  });
  const Trace quiet{};
  Scan bottomUp(quiet), topDown(quiet);
  bottomUp.LoadScanBytes(EncodeBmp(p));
  topDown.LoadScanBytes(TopDown(p));
  ASSERT_TRUE(bottomUp.CheckScanHeader());
  ASSERT_TRUE(topDown.CheckScanHeader());
  // The stored height is -5; after the header check the scan shows it as a positive number.
  EXPECT_EQ(topDown.ScanHeight, 5);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x)
      EXPECT_EQ(topDown.PixelIsBlack(x, y), p.Black(x, y)) << x << "," << y;
  // From here on it is the bottom-up scan, header included.
  EXPECT_EQ(topDown.Pixels(), bottomUp.Pixels());
  EXPECT_EQ(topDown.PixelsPerMetre(), bottomUp.PixelsPerMetre());
  // The check is repeated on the scan whose rows are already turned, and must accept the header
  // that the first check left.
  ASSERT_TRUE(topDown.CheckScanHeader());
  PieceStore a(quiet), b(quiet);
  a.ContourScan(bottomUp);
  b.ContourScan(topDown);
  // Keeps the comparisons below from passing merely because both stores are empty.
  EXPECT_GT(b.PieceCount(), 0);
  EXPECT_EQ(b.Pieces, a.Pieces);
  EXPECT_EQ(a.Nodes, b.Nodes);
}

TEST(TopDownBmp, ShortPixelArrayOrHugeHeightIsNotProper) {
  const Picture p = Picture::Filled(8, 4, false);
  const Trace quiet{};
  Scan scan(quiet);
  std::vector<uint8_t> bytes = TopDown(p);
  bytes.resize(bytes.size() - 1);
  // The size field is set to the shortened length, so the missing pixel byte is what makes the
  // file improper and not a mismatch of sizes.
  PutI32(bytes, 2, static_cast<int64_t>(bytes.size()));
  scan.LoadScanBytes(bytes);
  EXPECT_FALSE(scan.CheckScanHeader());
  bytes = TopDown(p);
  // INT32_MIN has no positive counterpart in 32 bits, so a plain negation of this height would
  // overflow. The bytes are built afresh above so that the height is the only thing wrong.
  PutI32(bytes, 22, INT32_MIN);
  scan.LoadScanBytes(bytes);
  EXPECT_FALSE(scan.CheckScanHeader());
}

}  // namespace
}  // namespace tessaro
