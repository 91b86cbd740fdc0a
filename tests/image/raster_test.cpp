/*
 * Checks the raster's pixel access, pen lines and rectangle fill by drawing and then looking at
 * which pixels took the colour. Lines are tested against fixed pixel lists, against rules that
 * hold for random end points, and with end points far outside the raster.
 */
#include "image/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace tessaro {
namespace {

// Goes row by row from the top, so expected lists have to be ordered by y and then by x.
std::vector<std::pair<int32_t, int32_t>> Marked(const Raster& r, Colour c) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t y = 0; y < r.Height(); ++y)
    for (int32_t x = 0; x < r.Width(); ++x)
      if (r.Pixel(x, y) == c) out.emplace_back(x, y);
  return out;
}

TEST(RasterTest, SizeFillsWhiteAndOutsideReadsWhite) {
  Raster r(4, 3, kBlue);
  EXPECT_EQ(r.Pixel(3, 2), kBlue);
  r.SetSize(5, 2);
  EXPECT_EQ(r.Width(), 5);
  EXPECT_EQ(r.Pixels(), std::vector<Colour>(10, kWhite));
  r.SetPixel(-1, 0, kRed);
  r.SetPixel(5, 0, kRed);
  r.SetPixel(0, 2, kRed);
  EXPECT_EQ(r.Pixels(), std::vector<Colour>(10, kWhite));
  EXPECT_EQ(r.Pixel(-1, -1), kWhite);
  r.SetSize(-3, 4);
  EXPECT_EQ(r.Width(), 0);
  EXPECT_TRUE(r.Pixels().empty());
}

TEST(RasterTest, LineLeavesItsEndPointAndMovesThePen) {
  Raster r(10, 10);
  r.SetPenColour(kRed);
  r.MoveTo(1, 1);
  r.LineTo(5, 1);
  EXPECT_EQ(Marked(r, kRed),
            (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  r.LineTo(5, 4);  // goes on from (5, 1)
  EXPECT_EQ(r.Pixel(5, 1), kRed);
  EXPECT_EQ(r.Pixel(5, 3), kRed);
  EXPECT_EQ(r.Pixel(5, 4), kWhite);
  r.LineTo(5, 4);  // no length: nothing
  EXPECT_EQ(r.Pixel(5, 4), kWhite);
}

TEST(RasterTest, EveryLineIsConnectedWithOnePixelPerMajorStep) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> coord(0, 29);
  for (int round = 0; round < 300; ++round) {
    Raster r(30, 30);
    const int32_t x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    r.MoveTo(x0, y0);
    r.LineTo(x1, y1);
    const auto pts = Marked(r, kBlack);
    // One pixel for each step along the longer axis, the end left out: (2, 3) to (7, 5) gives 5.
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    ASSERT_EQ(static_cast<int32_t>(pts.size()), steps)
        << x0 << "," << y0 << " -> " << x1 << "," << y1;
    if (steps == 0) continue;
    EXPECT_EQ(r.Pixel(x0, y0), kBlack);
    EXPECT_EQ(r.Pixel(x1, y1), kWhite);
    // Every drawn pixel lies within half a pixel of the ideal line.
    for (auto [x, y] : pts) {
      // The cross product over the longer side is the offset across that axis. For (0, 0) to (4,
      // 2), pixel (1, 1) gives |1 * 2 - 1 * 4| / 4 = 0.5, just allowed.
      const double cross = std::abs(static_cast<double>(x - x0) * (y1 - y0) -
                                    static_cast<double>(y - y0) * (x1 - x0));
      EXPECT_LE(cross / steps, 0.5 + 1e-9);
    }
  }
}

TEST(RasterTest, FarEndPointsDrawTheSamePixelsAsASmallWindowOfTheLine) {
  // The same line drawn on a big raster and, shifted, on a small one: the
  // small one must show exactly the corresponding window.
  Raster big(1200, 600), small(20, 20);
  big.MoveTo(50, 50);
  big.LineTo(1150, 550);
  // The window starts at (560, 275) of the big raster, so the pen begins far outside the small
  // one, at (-510, -225). Clipping must not shift the rounding of the pixels that remain.
  small.MoveTo(50 - 560, 50 - 275);
  small.LineTo(1150 - 560, 550 - 275);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      EXPECT_EQ(small.Pixel(x, y), big.Pixel(x + 560, y + 275)) << x << "," << y;
  EXPECT_FALSE(Marked(small, kBlack).empty());
}

TEST(RasterTest, ExtremeCoordinatesFinishAndStayInside) {
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  Raster r(10, 10);
  // The distance is 2^32 - 1, too large for a 32-bit difference and far too long to step through
  // pixel by pixel in a quick test.
  r.MoveTo(lo, 5);
  r.LineTo(hi, 5);
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(r.Pixel(x, 5), kBlack);
  r.MoveTo(lo, lo);
  r.LineTo(hi, hi);
  r.MoveTo(hi, lo);
  r.LineTo(lo, hi);
  r.MoveTo(lo, hi);
  r.LineTo(lo + 1, lo);
  EXPECT_EQ(r.Pixel(0, 0), kBlack);  // on the main diagonal
}

TEST(RasterTest, FillRectIsClippedAndHalfOpen) {
  Raster r(4, 4);
  // Columns -5 to 1 are clipped to 0 and 1; rows 1 and 2 lie inside.
  r.FillRect(-5, 1, 2, 3, kLime);
  EXPECT_EQ(Marked(r, kLime),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  r.FillRect(3, 3, 3, 9, kRed);  // empty
  r.FillRect(3, 0, 1, 4, kRed);  // reversed: empty
  EXPECT_TRUE(Marked(r, kRed).empty());
}

}  // namespace
}  // namespace tessaro
