// White regions by runs: the runs of a bitmap are those of the same picture
// byte by byte, and one region cut out in its window has the outline area the
// contour trace gives for it alone in the whole picture.
#include <gtest/gtest.h>

#include <random>

#include "reading/import/card_seeking.h"
#include "reading/import/regions.h"

namespace tessaro::import {
namespace {

BinaryPicture FromRows(const std::vector<std::string>& rows) {
  BinaryPicture p;
  p.height = static_cast<int32_t>(rows.size());
  p.width = static_cast<int32_t>(rows[0].size());
  for (const std::string& r : rows)
    for (char c : r) p.white.push_back(c == '#' ? 1 : 0);
  return p;
}

TEST(Regions, BitmapRunsAreThePicturesRunsAtEveryWidth) {
  std::mt19937 random(7);
  for (int32_t width : {1, 5, 63, 64, 65, 127, 128, 130}) {
    SCOPED_TRACE(width);
    BinaryPicture p;
    p.width = width;
    p.height = 6;
    for (int32_t i = 0; i < width * p.height; ++i) {
      const int32_t y = i / width;
      // Rows all white, all black, and mixed with long and short runs.
      p.white.push_back(y == 0 ? 1 : y == 1 ? 0 : (random() % (y == 2 ? 2u : 9u)) != 0);
    }
    EXPECT_TRUE(WhiteRuns(BitmapOf(p)) == WhiteRuns(p));
  }
}

TEST(Regions, OutlineAreaIsTheTracesAndTheRegionIsCutOut) {
  const struct {
    const char* what;
    std::vector<std::string> rows;
    int32_t x, y;
  } cases[] = {
      {"a holed card with a neighbour",
       {"..........", ".######...", ".#.##.#.##", ".######.##", "..........", "##........"}, 1, 1},
      {"touching the picture's edge", {"####..", "#..#..", "####.#", "......"}, 0, 0},
      // The hole meets the outside only corner to corner: it stays inside.
      {"a hole open at a corner", {"......", ".###..", ".#.#..", ".##.#.", "...#..", "......"}, 1, 1},
      {"an island in a hole", {"#######", "#.....#", "#..#..#", "#.....#", "#######"}, 0, 0},
      {"one pixel", {"...", ".#.", "..."}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BinaryPicture picture = FromRows(c.rows);
    const CardRegion region = RegionAt(BitmapOf(picture), c.x, c.y);
    const BinaryPicture alone = OnlyRegionAt(picture, c.x, c.y);
    EXPECT_EQ(region.outlineArea, LargestOutlineArea(alone));
    double pixels = 0;
    for (uint8_t v : alone.white) pixels += v;
    EXPECT_EQ(region.pixels, pixels);
    // The window holds the region as it lies in the picture, and nothing else.
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) {
        const int32_t wx = x - region.originX, wy = y - region.originY;
        const bool inside =
            wx >= 0 && wy >= 0 && wx < region.window.Width() && wy < region.window.Height();
        const uint8_t got = inside && !region.window.Pixel(wx, wy) ? 1 : 0;
        EXPECT_EQ(got, alone.white[static_cast<size_t>(y * picture.width + x)]) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(RegionAt(BitmapOf(FromRows({"#.", ".."})), 1, 1).window.Width(), 0);  // not white
}

}  // namespace
}  // namespace tessaro::import
