// The BMP the punch writes: header fields as the reader checks them, the
// pixel layout, the threshold, and a read-back through the reader's loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/trace.h"
#include "base/errors.h"
#include "bmp_view.h"
#include "card_geometry_fixture.h"
#include "image/scan.h"
#include "punch/punch.h"

namespace tessaro::punch {
namespace {

using testing::BmpView;
using testing::U16;
using testing::U32;

// Field offsets are those of the BMP format. Resolutions are dots per inch turned into whole
// pixels per metre: 150 / 0.0254 is 5905.5 and becomes 5906.
TEST(Bmp, HeaderIsWhatTheReaderExpects) {
  const struct {
    double dpi;
    uint32_t pixelsPerMetre;
  } cases[] = {{150, 5906}, {300, 11811}, {72, 2835}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const std::vector<uint8_t> b = PunchPage(testing::OneCard("HEADER", c.dpi));
    // The size expected is ten by five inches, so 150 dpi gives 1500 by 750 pixels.
    const int32_t width = static_cast<int32_t>(std::lround(10 * c.dpi));
    const int32_t height = static_cast<int32_t>(std::lround(5 * c.dpi));
    // Rows are padded to whole 32-bit words: 1500 pixels need 47 words, or 188 bytes.
    const uint32_t stride = ((width + 31) / 32) * 4;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 6), 0u);
    // The pixels start after 14 bytes of file header, 40 of info header and two palette entries of
    // 4 bytes each.
    EXPECT_EQ(U32(b, 10), 62u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 18)), width);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 22)), height);
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 1u);
    EXPECT_EQ(U32(b, 30), 0u);
    EXPECT_EQ(U32(b, 34), stride * height);
    EXPECT_EQ(b.size(), 62u + stride * height);
    EXPECT_EQ(U32(b, 38), c.pixelsPerMetre);
    EXPECT_EQ(U32(b, 42), c.pixelsPerMetre);
    EXPECT_EQ(U32(b, 46), 2u);
    EXPECT_EQ(U32(b, 50), 2u);
    // Palette entry 0 is black and entry 1 white, so a set bit means a white pixel.
    EXPECT_EQ(U32(b, 54), 0u);
    EXPECT_EQ(U32(b, 58), 0x00FFFFFFu);
  }
}

TEST(Bmp, RowsBottomUpMostSignificantBitLeftWhiteFromHalfCoverage) {
  // 33 pixels wide: two 32-bit words a row. Row 0 (top) white at x = 0 and
  // x = 32 only; row 2 (bottom) white at x = 7 and x = 8; coverage 0.5 is
  // white, just under it black.
  CoverageImage image;
  image.width = 33;
  image.height = 3;
  image.dpi = 100;
  image.coverage.assign(33 * 3, 0.0f);
  image.coverage[0] = 1.0f;
  image.coverage[32] = 0.5f;
  image.coverage[33 + 5] = 0.4999f;
  image.coverage[66 + 7] = 0.75f;
  image.coverage[66 + 8] = 0.5f;
  const std::vector<uint8_t> b = EncodeBmp(image);
  ASSERT_EQ(b.size(), 62u + 8 * 3);
  // The file stores the bottom row first, so the first 8 bytes belong to row 2. There x = 7 is the
  // lowest bit of byte 0 (0x01) and x = 8 the highest of byte 1 (0x80). In the top row x = 32
  // opens the second word, at byte 4.
  const std::vector<uint8_t> bottom(b.begin() + 62, b.begin() + 70);
  const std::vector<uint8_t> middle(b.begin() + 70, b.begin() + 78);
  const std::vector<uint8_t> top(b.begin() + 78, b.begin() + 86);
  EXPECT_EQ(bottom, (std::vector<uint8_t>{0x01, 0x80, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(middle, (std::vector<uint8_t>(8, 0)));
  EXPECT_EQ(top, (std::vector<uint8_t>{0x80, 0, 0, 0, 0x80, 0, 0, 0}));
}

// Each case breaks one rule: 7 coverage values where 4 x 2 needs 8, then no width, then a
// resolution that is not a number.
TEST(Bmp, RefusesImagesItCannotEncode) {
  CoverageImage image;
  image.width = 4;
  image.height = 2;
  image.dpi = 100;
  image.coverage.assign(7, 0.0f);
  EXPECT_THROW(EncodeBmp(image), TessaroError);
  image.width = 0;
  // Emptied so that the number of values matches 0 x 2 and only the zero width is left to refuse.
  image.coverage.clear();
  EXPECT_THROW(EncodeBmp(image), TessaroError);
  image.width = 1;
  image.height = 1;
  image.coverage = {1.0f};
  image.dpi = std::nan("");
  EXPECT_THROW(EncodeBmp(image), TessaroError);
}

// Compares two readings of the same bytes, one loaded from disk by the reader and one made by
// BmpView from memory.
TEST(Bmp, ReaderLoadsThePunchedFile) {
  const std::string path = std::string(TESSARO_BINARY_DIR) + "/tools_punch_readback.bmp";
  const std::vector<uint8_t> bytes = PunchPage(testing::OneCard("READ BACK 1-2", 100, false, 4));
  WriteFileBytes(path, bytes);
  const Trace console;
  Scan scan(console);
  ASSERT_TRUE(scan.LoadScanFile(path));
  ASSERT_TRUE(scan.CheckScanHeader());
  // The file holds whole pixels per metre, so rounding can shift the value by up to 0.0005 pixels
  // per millimetre; the tolerance covers that.
  EXPECT_NEAR(scan.ScanResolution, 100 / 25.4, 0.001);
  const BmpView view(bytes);
  ASSERT_EQ(scan.ScanWidth, view.width);
  ASSERT_EQ(scan.ScanHeight, view.height);
  int64_t black = 0;
  for (int32_t y = 0; y < view.height; ++y) {
    for (int32_t x = 0; x < view.width; ++x) {
      ASSERT_EQ(scan.PixelIsBlack(x, y), !view.White(x, y)) << x << "," << y;
      black += view.White(x, y) ? 0 : 1;
    }
  }
  // A page all black or all white would pass the pixel comparison without proving much, so both
  // colours must occur.
  EXPECT_GT(black, 0);
  EXPECT_LT(black, int64_t{view.width} * view.height);
  std::remove(path.c_str());
}

// The directory does not exist, so the file cannot be created. The error must carry the path, so
// that a caller can say which file failed.
TEST(Bmp, WriteFileBytesReportsAFileItCannotCreate) {
  try {
    WriteFileBytes(std::string(TESSARO_BINARY_DIR) + "/no/such/dir/x.bmp", {1, 2, 3});
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(e.File().find("no/such/dir/x.bmp"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessaro::punch
