// A scan file decoded into the bitmap and written again, a picture made in
// memory held as if loaded from its file, and the mirror image of a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "bmp_bytes.h"
#include "image/scan.h"
#include "image/scan_writer.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::EncodeBmp;
using testing::Picture;
using testing::PutI32;
using testing::StrideOf;

// The test's own BMP with its padding bits and bytes 0, as the scan writer
// leaves them (bmp_bytes.h fills them white on purpose).
std::vector<uint8_t> PlainBmp(const Picture& p, int32_t pixelsPerMetre) {
  std::vector<uint8_t> b = EncodeBmp(p, pixelsPerMetre);
  const int32_t stride = StrideOf(p.width);
  for (int32_t r = 0; r < p.height; ++r) {
    uint8_t* row = b.data() + 62 + static_cast<size_t>(r) * stride;
    for (int32_t x = p.width; x < stride * 8; ++x)
      row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  }
  return b;
}

// The same picture stored top-down.
std::vector<uint8_t> TopDown(const Picture& p, int32_t pixelsPerMetre) {
  std::vector<uint8_t> b = PlainBmp(p, pixelsPerMetre);
  const size_t stride = static_cast<size_t>(StrideOf(p.width));
  for (size_t top = 0, bottom = static_cast<size_t>(p.height) - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(b.begin() + 62 + top * stride, b.begin() + 62 + (top + 1) * stride,
                     b.begin() + 62 + bottom * stride);
  PutI32(b, 22, -p.height);
  return b;
}

const int32_t kWidths[] = {1, 31, 32, 33, 63, 64, 65, 127, 128, 200};

TEST(ScanFile, BottomUpFileDecodedAndWrittenAgainIsByteForByteTheSame) {
  std::mt19937 rng(7);
  for (int32_t width : kWidths) {
    const Picture p = Picture::Random(width, 5, 0.5, rng);
    const std::vector<uint8_t> file = PlainBmp(p, 11811);
    const Trace quiet;
    Scan scan(quiet);
    scan.LoadScanBytes(file);
    ASSERT_TRUE(scan.CheckScanHeader()) << width;
    EXPECT_TRUE(scan.FileBytes().empty()) << "the file's bytes are let go once decoded";
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < width; ++x) ASSERT_EQ(scan.Pixels().Pixel(x, y), p.Black(x, y));
    EXPECT_EQ(EncodeScanBytes(scan.Pixels(), scan.PixelsPerMetre()), file) << width;

    // Top-down: the same picture, written bottom-up.
    Scan topDown(quiet);
    topDown.LoadScanBytes(TopDown(p, 11811));
    ASSERT_TRUE(topDown.CheckScanHeader()) << width;
    EXPECT_EQ(topDown.Pixels(), scan.Pixels()) << width;
    EXPECT_EQ(EncodeScanBytes(topDown.Pixels(), topDown.PixelsPerMetre()), file) << width;
  }
}

TEST(ScanFile, FileBitsOutsideThePictureNeverBecomePixels) {
  // bmp_bytes.h writes padding bits white: the bitmap's padding stays 0.
  const Picture p = Picture::Filled(65, 2, true);
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadScanBytes(EncodeBmp(p));
  ASSERT_TRUE(scan.CheckScanHeader());
  for (int32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(scan.Pixels().BlackCount(y, 0, 1000), 65);
    EXPECT_EQ(scan.Pixels().Row(y).back(), scan.Pixels().LastWordMask());
  }
}

// Every console line of a load and check, with the size and the header shown.
std::vector<std::string> Report(const std::function<void(Scan&)>& load) {
  BufferTrace console;
  Scan scan(console);
  scan.ShowFileSize = true;
  scan.ShowHeader = true;
  load(scan);
  EXPECT_TRUE(scan.CheckScanHeader());
  return console.Lines();
}

TEST(ScanFile, BitmapMadeInMemoryReportsAsItsFileWould) {
  std::mt19937 rng(3);
  const Picture p = Picture::Random(70, 4, 0.3, rng);
  const std::vector<uint8_t> file = PlainBmp(p, 5906);
  Bitmap pixels(70, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 70; ++x) pixels.SetPixel(x, y, p.Black(x, y));
  EXPECT_EQ(Report([&](Scan& s) { s.LoadBitmap(pixels, 5905.5); }),
            Report([&](Scan& s) { s.LoadScanBytes(file); }));
  const Trace quiet;
  Scan scan(quiet);
  EXPECT_THROW(scan.LoadBitmap(Bitmap(0, 3), 1.0), TessaroError);
  EXPECT_THROW(scan.LoadBitmap(pixels, -1.0), TessaroError);
}

TEST(ScanFile, MirrorImageKeepsTheHeadersAndTurnsTheRows) {
  std::mt19937 rng(5);
  const Picture p = Picture::Random(45, 3, 0.5, rng);
  Picture turned = p;
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 45; ++x) turned.Set(x, y, p.Black(44 - x, y));
  // A header of the test's own (gap bytes, white padding) stays as it is.
  const std::vector<uint8_t> file = EncodeBmp(p, 11811, 6);
  const std::vector<std::string> expected =
      Report([&](Scan& s) { s.LoadScanBytes(EncodeBmp(turned, 11811, 6)); });
  // Mirrored before its check (as the front side of a proper scan is) or
  // after it, from itself or from another scan.
  const Trace quiet;
  Scan checked(quiet);
  checked.LoadScanBytes(file);
  ASSERT_TRUE(checked.CheckScanHeader());
  auto twice = [&](Scan& s) {
    s.LoadScanBytes(file);
    s.LoadMirrorImage(s);
  };
  // LoadScanBytes and LoadMirrorImage each print the size, as before.
  std::vector<std::string> withTwoSizes = expected;
  withTwoSizes.insert(withTwoSizes.begin(), expected.front());
  EXPECT_EQ(Report(twice), withTwoSizes);
  EXPECT_EQ(Report([&](Scan& s) { s.LoadMirrorImage(checked); }), expected);
  Scan other(quiet);
  other.LoadScanBytes(file);
  Scan mirrored(quiet);
  mirrored.LoadMirrorImage(other);
  ASSERT_TRUE(mirrored.CheckScanHeader());
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 45; ++x) ASSERT_EQ(mirrored.PixelIsBlack(x, y), turned.Black(x, y));

  Scan improper(quiet);
  improper.LoadScanBytes(std::vector<uint8_t>(file.begin(), file.begin() + 40));
  EXPECT_THROW(mirrored.LoadMirrorImage(improper), TessaroError);
  EXPECT_THROW(improper.LoadMirrorImage(improper), TessaroError);
}

}  // namespace
}  // namespace tessaro
