// The import's steps on small pictures made by hand: Otsu's threshold, the
// polarity test, the largest outline's area, the resolution rule, the scan
// bytes, and the errors.
#include <gtest/gtest.h>

#include <cmath>

#include "base/errors.h"
#include "testsupport/import_fixture.h"

namespace tessaro::import {
namespace {

using tessaro::testing::HandMadeCoverage;

// Tones not named count zero. A tone named twice keeps its last count, since counts are assigned
// and not added, and a tone must lie in 0..255 because the index is not checked.
std::array<int64_t, 256> Histogram(std::initializer_list<std::pair<int, int64_t>> bins) {
  std::array<int64_t, 256> h{};
  for (const auto& [tone, count] : bins) h[static_cast<size_t>(tone)] = count;
  return h;
}

TEST(Otsu, SplitsTwoPeaksInTheMiddleOfTheGap) {
  EXPECT_EQ(OtsuThreshold(Histogram({{40, 900}, {200, 100}})), 119);  // (40 + 199) / 2
  EXPECT_EQ(OtsuThreshold(Histogram({{0, 5}, {255, 5}})), 127);
  EXPECT_EQ(OtsuThreshold(Histogram({{10, 1}, {11, 1}})), 10);
  EXPECT_EQ(OtsuThreshold(Histogram({{128, 50}})), 127);  // one tone: nothing to split
  // An empty histogram has no tones to weigh and gets the same fallback, 127, as a single tone.
  EXPECT_EQ(OtsuThreshold(Histogram({})), 127);
}

// Unlike the two-spike cases, the peaks here have width and unequal weight, so only a range is
// asked for and not an exact tone.
TEST(Otsu, SeparatesBroadPeaksBetweenTheirMeans) {
  // Two bell-shaped peaks of unequal size around 50 and 190.
  std::array<int64_t, 256> h{};
  for (int t = 0; t < 256; ++t) {
    // Rounding to whole counts empties the tones far from both peaks: 89 to 146 come out as zero.
    // A threshold anywhere in that gap separates the peaks completely, and the limits below allow
    // only a few tones beyond its upper end.
    h[static_cast<size_t>(t)] = std::llround(1000.0 * std::exp(-(t - 50) * (t - 50) / 200.0) +
                                             300.0 * std::exp(-(t - 190) * (t - 190) / 300.0));
  }
  const int32_t t = OtsuThreshold(h);
  EXPECT_GT(t, 95);
  EXPECT_LT(t, 150);
}

TEST(Binarize, ThresholdAndInversion) {
  GreyPicture g;
  g.width = 3;
  g.height = 1;
  g.tone = {10, 100, 101};
  // A tone equal to the threshold is black, so 100 stays black and 101 is white. At 255 no tone
  // can lie above the threshold and the picture is all black. Inversion swaps the result, so the
  // equal tone then becomes white.
  EXPECT_EQ(Binarize(g, 100, false).white, (std::vector<uint8_t>{0, 0, 1}));
  EXPECT_EQ(Binarize(g, 100, true).white, (std::vector<uint8_t>{1, 1, 0}));
  EXPECT_EQ(Binarize(g, 255, false).white, (std::vector<uint8_t>{0, 0, 0}));
}

// Fills the picture row by row from the top, asking the function for each pixel with its position
// and the picture's size. It takes a plain function pointer, so the lambdas passed in must not
// capture anything.
BinaryPicture Picture(int32_t w, int32_t h, bool (*white)(int32_t, int32_t, int32_t, int32_t)) {
  BinaryPicture p;
  p.width = w;
  p.height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.white.push_back(white(x, y, w, h) ? 1 : 0);
  return p;
}

TEST(Polarity, TheBorderDecides) {
  // A white frame two thirds round: mostly white.
  auto frame = [](int32_t x, int32_t y, int32_t w, int32_t) {
    return y == 0 || x == 0 || x == w - 1;
  };
  // Top row, left and right column make 28 white pixels of the 36 on the border.
  EXPECT_TRUE(BorderMostlyWhite(Picture(10, 10, frame)));
  // A white square in the middle: the border is black.
  auto square = [](int32_t x, int32_t y, int32_t, int32_t) {
    return x > 2 && x < 7 && y > 2 && y < 7;
  };
  EXPECT_FALSE(BorderMostlyWhite(Picture(10, 10, square)));
  // Exactly half is not most.
  auto half = [](int32_t x, int32_t, int32_t, int32_t) { return x < 2; };
  // The 4 x 4 border has 12 pixels and 6 of them are white, so a test with "at least half" would
  // fail here.
  EXPECT_FALSE(BorderMostlyWhite(Picture(4, 4, half)));
  auto all = [](int32_t, int32_t, int32_t, int32_t) { return true; };
  // In pictures one pixel wide the left and right columns are the same pixels; the answer must
  // still be right there.
  EXPECT_TRUE(BorderMostlyWhite(Picture(1, 1, all)));
  EXPECT_TRUE(BorderMostlyWhite(Picture(1, 5, all)));
}

// The area is that of the outer outline alone: the 60 pixels of the hole are not taken off, the
// speck in it changes nothing, and the 225 pixels of the smaller block are not added. That leaves
// 800 less the corners, 799.5.
TEST(LargestOutline, CountsTheHolesInsideAndPicksTheBiggest) {
  // A 40 x 20 white block with a 10 x 6 hole that holds a white speck, and a
  // smaller 15 x 15 block beside it.
  auto scene = [](int32_t x, int32_t y, int32_t, int32_t) {
    const bool big = x >= 5 && x < 45 && y >= 5 && y < 25;
    const bool hole = x >= 10 && x < 20 && y >= 10 && y < 16;
    const bool speck = x == 14 && y == 12;
    const bool small = x >= 50 && x < 65 && y >= 5 && y < 20;
    return (big && (!hole || speck)) || small;
  };
  const double area = LargestOutlineArea(Picture(70, 30, scene));
  // The outline runs through the midpoints of the pixel edges: each of the
  // four corners is cut by a triangle of 1/8 pixel.
  EXPECT_DOUBLE_EQ(area, 40 * 20 - 4 * 0.125);
  auto none = [](int32_t, int32_t, int32_t, int32_t) { return false; };
  EXPECT_EQ(LargestOutlineArea(Picture(8, 8, none)), 0.0);
  // A region cut by the picture's edge is closed along it.
  auto edge = [](int32_t x, int32_t, int32_t, int32_t) { return x < 4; };
  // The white strip is 4 wide and 8 high and touches three edges of the picture; closed along them
  // it has four corners like a free block, hence 31.5.
  EXPECT_DOUBLE_EQ(LargestOutlineArea(Picture(8, 8, edge)), 32 - 4 * 0.125);
}

// Resolutions are in pixels per millimetre. The file's value stands while the measured area fits a
// card within a margin between 9 and 11 percent; otherwise the square root of area over card area
// replaces it. An area 11 % too large gives 150 * sqrt(1.11), about 158 dpi. An option beats both,
// and without an area the file's value is taken as it is.
TEST(Resolution, TheRule) {
  const double card150 = kCardAreaMm2 * (150 / 25.4) * (150 / 25.4);  // pixels of a card at 150 dpi
  struct Case {
    const char* what;
    double area;
    int32_t fileDpi;
    std::optional<double> option;
    double resolution;
    ResolutionSource source;
  };
  const Case cases[] = {
      {"file agrees", card150, 150, {}, 150 / 25.4, ResolutionSource::File},
      {"area 9 % large", card150 * 1.09, 150, {}, 150 / 25.4, ResolutionSource::File},
      {"area 9 % small", card150 * 0.91, 150, {}, 150 / 25.4, ResolutionSource::File},
      {"area 11 % large",
       card150 * 1.11,
       150,
       {},
       std::sqrt(card150 * 1.11 / kCardAreaMm2),
       ResolutionSource::Estimated},
      {"file says 72", card150, 72, {}, 150 / 25.4, ResolutionSource::Estimated},
      {"file says none", card150, 0, {}, 150 / 25.4, ResolutionSource::Estimated},
      {"option wins", card150, 150, 300.0, 300 / 25.4, ResolutionSource::Option},
      {"nothing to measure", 0.0, 200, {}, 200 / 25.4, ResolutionSource::File},
      {"nothing at all", 0.0, 0, {}, 0.0, ResolutionSource::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResolutionChoice choice = ChooseResolution(c.area, c.fileDpi, c.option);
    EXPECT_NEAR(choice.resolution, c.resolution, 1e-9);
    EXPECT_EQ(choice.source, c.source);
  }
}

// Encodes a picture, loads the bytes into a real Scan and compares each pixel, once as it is and
// once mirrored.
TEST(EncodeScan, MakesAProperScanWithTheResolution) {
  auto diagonal = [](int32_t x, int32_t y, int32_t, int32_t) { return x == y || x == 0; };
  // The pattern has no left-right symmetry, so a missing or doubled mirroring shows. A width of 37
  // does not fill its last 32-bit word, which brings the row padding into play.
  const BinaryPicture p = Picture(37, 5, diagonal);
  for (bool mirrored : {false, true}) {
    const Trace quiet;
    Scan scan(quiet);
    scan.LoadScanBytes(EncodeScan(p, 150 / 25.4, mirrored));
    ASSERT_TRUE(scan.CheckScanHeader());
    EXPECT_EQ(scan.ScanWidth, 37);
    EXPECT_EQ(scan.ScanHeight, 5);
    EXPECT_DOUBLE_EQ(scan.ScanResolution, 5.906);  // round(5905.5...) pixels per metre
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 37; ++x)
        EXPECT_EQ(!scan.PixelIsBlack(x, y), diagonal(mirrored ? 36 - x : x, y, 37, 5) != 0)
            << x << "," << y;
    // Only the unmirrored scan can equal the source picture as it stands.
    if (!mirrored) {
      EXPECT_EQ(PictureOfScan(scan).white, p.white);
    }
  }
  // Negative and NaN resolutions are refused, and so is 3e6 pixels per millimetre: as 3e9 per
  // metre it does not fit a signed 32-bit field. A picture without pixels is refused too.
  EXPECT_THROW(EncodeScan(p, -1.0), TessaroError);
  EXPECT_THROW(EncodeScan(p, std::nan("")), TessaroError);
  EXPECT_THROW(EncodeScan(p, 3e6), TessaroError);
  EXPECT_THROW(EncodeScan(BinaryPicture{}, 1.0), TessaroError);
}

TEST(ImportPicture, OptionsOutOfRangeAreRefused) {
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  const std::vector<uint8_t> png = punch::EncodePicture(
      HandMadeCoverage(20, 10, 150.0, [](int32_t, int32_t) { return 0.0; }), spec);
  // The same bytes must import without options first; this ties the errors below to the options
  // alone.
  EXPECT_NO_THROW(ImportPicture(png, {}));
  EXPECT_THROW(ImportPicture(png, {.threshold = -1, .dpi = {}}), TessaroError);
  EXPECT_THROW(ImportPicture(png, {.threshold = 256, .dpi = {}}), TessaroError);
  EXPECT_THROW(ImportPicture(png, {.threshold = {}, .dpi = 0.0}), TessaroError);
  EXPECT_THROW(ImportPicture(png, {.threshold = {}, .dpi = std::nan("")}), TessaroError);
  EXPECT_THROW(ImportPicture(png, {.threshold = {}, .dpi = 1e6}), TessaroError);
  // Values in range are used as given, and the report says that they came from the caller and were
  // not worked out from the picture.
  const ImportedPicture given = ImportPicture(png, {.threshold = 200, .dpi = 300.0});
  EXPECT_EQ(given.report.threshold, 200);
  EXPECT_TRUE(given.report.thresholdGiven);
  EXPECT_EQ(given.report.source, ResolutionSource::Option);
  EXPECT_NEAR(given.report.resolution, 300 / 25.4, 1e-12);
}

// The two bit values must come out as the extreme tones 0 and 255. The diagonal stripes repeat
// every three pixels and the width of 33 is no multiple of 8, so swapped colours or a row read
// from the wrong place would show.
TEST(DecodeGrey, OneBitPicturesComeOutBlackAndWhite) {
  // A 1-bit Group 4 TIFF: white where the coverage is at least half.
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Tiff;
  const auto image = HandMadeCoverage(
      33, 9, 200.0, [](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? 1.0 : 0.0; });
  const GreyPicture g = DecodeGrey(punch::EncodePicture(image, spec));
  EXPECT_EQ(g.format, "TIFF");
  EXPECT_EQ(g.depth, 1);
  EXPECT_EQ(g.fileDpi, 200);
  ASSERT_EQ(g.tone.size(), 33u * 9u);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 33; ++x)
      EXPECT_EQ(g.tone[static_cast<size_t>(y * 33 + x)], (x + y) % 3 == 0 ? 255 : 0);
}

}  // namespace
}  // namespace tessaro::import
