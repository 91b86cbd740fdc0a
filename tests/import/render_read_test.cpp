// End to end: a card punched with known text, written as the pictures real
// scanners give (grey, colour, JPEG, backlit, white ground, front side,
// wrong or no resolution, Group 4 TIFF, 8-bit BMP), read back through the
// import and the real pipeline; the text must come out exactly.
#include <gtest/gtest.h>

#include <map>

#include "reading/messages.h"
#include "testsupport/import_fixture.h"

namespace tessaro {
namespace {

using import::ResolutionSource;
using punch::PictureFormat;
using namespace testing;

struct RenderCase {
  const char* name;
  PictureFormat format;
  bool grey, colour, backlit, whiteGround, front;
  double blur, noise;
  std::optional<int32_t> fileDpi;  // empty: the true one
  // Expected from the import.
  const char* decodedAs;
  bool inverted;
  ResolutionSource source;
};

const RenderCase kCases[] = {
    {"GreyPng",
     PictureFormat::Png,
     true,
     false,
     false,
     false,
     false,
     0.8,
     6.0,
     {},
     "PNG",
     false,
     ResolutionSource::File},
    {"ColourPng",
     PictureFormat::Png,
     false,
     true,
     false,
     false,
     false,
     0.6,
     4.0,
     {},
     "PNG",
     false,
     ResolutionSource::File},
    {"GreyJpeg",
     PictureFormat::Jpeg,
     true,
     false,
     false,
     false,
     false,
     0.8,
     6.0,
     {},
     "JPEG",
     false,
     ResolutionSource::File},
    {"BacklitPng",
     PictureFormat::Png,
     true,
     false,
     true,
     false,
     false,
     0.8,
     6.0,
     {},
     "PNG",
     true,
     ResolutionSource::File},
    {"BacklitJpeg",
     PictureFormat::Jpeg,
     true,
     false,
     true,
     false,
     false,
     0.8,
     6.0,
     {},
     "JPEG",
     true,
     ResolutionSource::File},
    {"WhiteGroundPng",
     PictureFormat::Png,
     true,
     false,
     false,
     true,
     false,
     0.8,
     6.0,
     {},
     "PNG",
     true,
     ResolutionSource::File},
    {"FrontSidePng",
     PictureFormat::Png,
     true,
     false,
     false,
     false,
     true,
     0.8,
     6.0,
     {},
     "PNG",
     false,
     ResolutionSource::File},
    {"WrongResolutionPng", PictureFormat::Png, true, false, false, false, false, 0.8, 6.0, 72,
     "PNG", false, ResolutionSource::Estimated},
    {"MissingResolutionPng", PictureFormat::Png, true, false, false, false, false, 0.8, 6.0, 0,
     "PNG", false, ResolutionSource::Estimated},
    {"MissingResolutionJpeg", PictureFormat::Jpeg, true, false, false, false, false, 0.8, 6.0, 0,
     "JPEG", false, ResolutionSource::Estimated},
    {"Group4Tiff",
     PictureFormat::Tiff,
     false,
     false,
     false,
     false,
     false,
     0.0,
     0.0,
     {},
     "TIFF",
     false,
     ResolutionSource::File},
    {"GreyBmp",
     PictureFormat::Bmp,
     true,
     false,
     false,
     false,
     false,
     0.8,
     6.0,
     {},
     "BMP",
     false,
     ResolutionSource::File},
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// Rendering the coverage is the slow part; each card is rendered once per
// resolution and side.
const punch::CoverageImage& Coverage(const std::string& text, double dpi, bool front) {
  static std::map<std::tuple<std::string, double, bool>, punch::CoverageImage> cache;
  auto key = std::make_tuple(text, dpi, front);
  auto found = cache.find(key);
  if (found == cache.end())
    found = cache.emplace(key, punch::RenderCoverage(OneCard(text, dpi, 0.0, front))).first;
  return found->second;
}

class RenderKind : public ::testing::TestWithParam<std::tuple<RenderCase, double>> {};

TEST_P(RenderKind, ReadsBackExactly) {
  const auto& [c, dpi] = GetParam();
  const std::string text = AllCharactersLine();
  punch::PictureSpec spec;
  spec.format = c.format;
  spec.look.grey = c.grey;
  spec.look.colour = c.colour;
  spec.look.backlit = c.backlit;
  spec.look.whiteGround = c.whiteGround;
  spec.look.blurPx = c.blur;
  spec.look.noise = c.noise;
  spec.look.seed = 11;
  spec.fileDpi = c.fileDpi;
  TempFolder folder;
  const std::string path = folder.File("card.picture");
  punch::WriteFileBytes(path, punch::EncodePicture(Coverage(text, dpi, c.front), spec));

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_TRUE(r.cards[0].unknownColumns.empty());

  ASSERT_TRUE(r.import.has_value());
  const ScanImport& im = *r.import;
  EXPECT_TRUE(im.converted);
  EXPECT_EQ(im.mirrored, c.front);
  EXPECT_EQ(im.report.format, c.decodedAs);
  EXPECT_EQ(im.report.inverted, c.inverted);
  EXPECT_EQ(im.report.source, c.source);
  // Estimated or stated, the resolution is the rendered one within half a
  // percent (the punch's card is a little smaller than the reader's model).
  EXPECT_NEAR(im.report.resolution, dpi / 25.4, 0.005 * dpi / 25.4);
  // The centroid is in the file's own pixels, mirrored or not: the card lies
  // in the middle of its page.
  const auto& page = Coverage(text, dpi, c.front);
  EXPECT_NEAR(r.cards[0].centroid.x, page.width / 2.0, 0.02 * page.width);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<RenderCase, double>>& info) {
  return std::string(std::get<0>(info.param).name) + "At" +
         std::to_string(static_cast<int>(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Renders, RenderKind,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(150.0, 300.0)),
                         CaseName);

// A cream card under a scanner's white lid: its holes only 14 levels
// lighter than the card, with noise.
TEST(WhiteLid, CreamCardReadsBack) {
  const std::string text = AllCharactersLine();
  punch::PictureSpec spec;
  spec.format = PictureFormat::Png;
  spec.look.grey = true;
  spec.look.creamOnWhiteLid = true;
  spec.look.noise = 2.0;
  spec.look.seed = 11;
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::WriteFileBytes(path, punch::EncodePicture(Coverage(text, 150.0, false), spec));
  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_FALSE(r.cards[0].Doubtful()) << DoubtReasonsText(r.cards[0]);
}

}  // namespace
}  // namespace tessaro
