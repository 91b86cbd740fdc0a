/*
 * Checks the packed bitmap against a plain model of the same pixels. Twin fills both from one
 * random sequence, and the tests compare single pixels, row words, segment counts and mirrored
 * rows with its flags. Widths on either side of the 64-bit word boundaries are used because
 * shifts, masks and padding change there. The last test covers refused sizes and bitmaps without
 * any width.
 */
#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/errors.h"
#include "image/limits.h"

namespace tessaro {
namespace {

// A bitmap with random pixels and the same pixels as plain flags.
struct Twin {
  Bitmap bitmap;
  std::vector<std::vector<bool>> black;  // [y][x]

  Twin(int32_t width, int32_t height, unsigned seed)
      : bitmap(width, height), black(height, std::vector<bool>(width)) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution coin(0.4);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        black[y][x] = coin(rng);
        bitmap.SetPixel(x, y, black[y][x]);
      }
    // Whole runs as well, so that full black and white words occur.
    if (width > 40) {
      for (int32_t x = 0; x < width; ++x) {
        // Only row 0 is changed: its first 40 pixels turn black and the rest are written back as
        // they were. The flags are then refreshed to match.
        bitmap.SetPixel(x, 0, x < 40 ? true : bitmap.Pixel(x, 0));
        black[0][x] = bitmap.Pixel(x, 0);
      }
    }
  }

  // Counts the half-open range [x0, x1) after clipping it to the row, so -2 to 3 counts pixels 0,
  // 1 and 2. An empty or reversed range gives 0. The row y is not clipped and must exist.
  int64_t Count(int32_t y, int32_t x0, int32_t x1) const {
    int64_t n = 0;
    for (int32_t x = std::max(x0, 0); x < std::min(x1, bitmap.Width()); ++x) n += black[y][x];
    return n;
  }
};

// Widths at the word boundaries.
const int32_t kWidths[] = {1, 63, 64, 65, 127, 128};

TEST(Bitmap, PixelsRowsAndPaddingAtWordBoundaries) {
  for (int32_t width : kWidths) {
    const Twin t(width, 3, static_cast<unsigned>(width));
    const Bitmap& b = t.bitmap;
    // Rounds up to whole words: width 64 gives 127 / 64 = 1 and width 65 gives 128 / 64 = 2.
    EXPECT_EQ(b.WordsPerRow(), static_cast<size_t>((width + 63) / 64)) << width;
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < width; ++x) ASSERT_EQ(b.Pixel(x, y), t.black[y][x]) << width;
      // Pixel x is bit 63 - x % 64 of word x / 64.
      const std::span<const uint64_t> row = b.Row(y);
      ASSERT_EQ(row.size(), b.WordsPerRow());
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(((row[x / 64] >> (63 - x % 64)) & 1) != 0, t.black[y][x]) << width << " " << x;
      // Padding bits are white.
      EXPECT_EQ(row.back() & ~b.LastWordMask(), 0u) << width;
    }
    // Outside: white, rows empty, writes ignored.
    Bitmap copy = b;
    // One point just beyond each side: left, top, right and bottom.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {width, 0}, {0, 3}}) {
      EXPECT_FALSE(b.Pixel(x, y));
      copy.SetPixel(x, y, true);
    }
    EXPECT_EQ(copy, b);
    EXPECT_TRUE(b.Row(-1).empty());
    EXPECT_TRUE(b.Row(3).empty());
  }
}

// The loops start x1 at x0 - 1 and let both ends run past the row, so reversed, empty and partly
// outside segments are counted too.
TEST(Bitmap, BlackCountOfEverySegmentMatchesThePixels) {
  for (int32_t width : kWidths) {
    const Twin t(width, 2, 100u + static_cast<unsigned>(width));
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x0 = -2; x0 <= width + 1; ++x0)
        for (int32_t x1 = x0 - 1; x1 <= width + 2; ++x1)
          ASSERT_EQ(t.bitmap.BlackCount(y, x0, x1), t.Count(y, x0, x1))
              << "width " << width << " y " << y << " [" << x0 << ", " << x1 << ")";
    // Rows outside the bitmap are compared with 0 directly, since Count would index its flags out
    // of range.
    EXPECT_EQ(t.bitmap.BlackCount(-1, 0, width), 0);
    EXPECT_EQ(t.bitmap.BlackCount(2, 0, width), 0);
  }
}

// Unless the width is a multiple of 64, reversing the bits of a row is not enough: the padding
// would land on the left. At width 65, pixel 64 in the second word must become pixel 0.
TEST(Bitmap, MirroredTurnsEveryRowAndKeepsPaddingWhite) {
  for (int32_t width : kWidths) {
    const Twin t(width, 2, 200u + static_cast<unsigned>(width));
    const Bitmap m = t.bitmap.Mirrored();
    ASSERT_EQ(m.Width(), width);
    ASSERT_EQ(m.Height(), 2);
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < width; ++x)
        ASSERT_EQ(m.Pixel(x, y), t.black[y][width - 1 - x]) << width << " " << x;
      EXPECT_EQ(m.Row(y).back() & ~m.LastWordMask(), 0u) << width;
    }
    EXPECT_EQ(m.Mirrored(), t.bitmap);
  }
}

TEST(Bitmap, SizesAreCheckedBeforeAnythingIsHeld) {
  EXPECT_THROW(Bitmap(-1, 1), TessaroError);
  EXPECT_THROW(Bitmap(1, -1), TessaroError);
  // 2^32 pixels: over the largest pixel limit, refused without allocating.
  EXPECT_THROW(Bitmap(65536, 65536), LimitError);
  // Without width there are no pixels to store, whatever the height, yet the row calls must still
  // answer.
  const Bitmap tall(0, 1000000);
  EXPECT_TRUE(tall.Empty());
  EXPECT_EQ(tall.StorageBytes(), 0u);
  EXPECT_TRUE(tall.Row(0).empty());
  EXPECT_EQ(tall.BlackCount(0, 0, 10), 0);
  EXPECT_EQ(Bitmap(0, 5).Mirrored(), Bitmap(0, 5));
}

}  // namespace
}  // namespace tessaro
