// Low resolution: the fit gate is a length in millimetres, so a true card
// scanned at 43 dpi (whose fit score of about 3 pixels lay under the old
// fixed 10 pixels) passes, and reads exactly as a proper scan and as a
// colour picture.
#include <gtest/gtest.h>

#include "reading/fit_gate.h"
#include "testsupport/import_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

TEST(FitGate, IsTenPixelsAt150DpiAndScalesWithTheResolution) {
  EXPECT_NEAR(MinimumFitScore(150.0 / 25.4), 10.0, 1e-9);
  EXPECT_NEAR(MinimumFitScore(300.0 / 25.4), 20.0, 1e-9);
  EXPECT_NEAR(MinimumFitScore(43.0 / 25.4), 10.0 * 43.0 / 150.0, 1e-9);
  // No usable resolution: the fixed gate.
  EXPECT_EQ(MinimumFitScore(0.0), 10.0);
  EXPECT_EQ(MinimumFitScore(-1.0), 10.0);
}

struct LowCase {
  const char* name;
  double dpi;
  bool proper;  // a proper two-colour BMP; otherwise a colour PNG
};

const LowCase kLowCases[] = {
    {"ProperScanAt43", 43.0, true},
    {"ColourPngAt43", 43.0, false},
    {"ColourPngAt45", 45.0, false},
};

void PrintTo(const LowCase& c, std::ostream* os) { *os << c.name; }

class LowResolution : public ::testing::TestWithParam<LowCase> {};

TEST_P(LowResolution, ReadsExactly) {
  const LowCase& c = GetParam();
  const std::string text = AllCharactersLine();
  const punch::CoverageImage image = punch::RenderCoverage(OneCard(text, c.dpi));
  punch::PictureSpec spec;
  spec.format = c.proper ? punch::PictureFormat::Bmp : punch::PictureFormat::Png;
  spec.look.colour = !c.proper;
  spec.look.blurPx = c.proper ? 0.0 : 0.6;
  spec.look.noise = c.proper ? 0.0 : 4.0;
  TempFolder folder;
  const std::string path = folder.File("card.picture");
  punch::WriteFileBytes(path, punch::EncodePicture(image, spec));

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_LT(r.cards[0].fitScore, 10.0);  // the old fixed gate refused it
  EXPECT_EQ(r.import.has_value() && r.import->converted, !c.proper);
}

INSTANTIATE_TEST_SUITE_P(Cards, LowResolution, ::testing::ValuesIn(kLowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Blurred grey pictures at 40-50 dpi, where a hole is about 2 x 5 pixels and
// the two-colour threshold merges, shrinks or loses holes: the cells are
// judged by their pixels' coverage on the grey picture, against the card's
// own holes, and the card reads exactly with no doubt.
struct BlurredCase {
  const char* name;
  double dpi;
  double blur;   // pixels
  double noise;  // tone levels
  double turn;
};

void PrintTo(const BlurredCase& c, std::ostream* os) { *os << c.name; }

const BlurredCase kBlurredCases[] = {
    {"At40", 40.0, 1.0, 6.0, 1.5},
    {"At40HalfTurn", 40.0, 1.0, 6.0, 180.0},
    {"At45Turned", 45.0, 1.0, 6.0, -2.5},
};

class BlurredLowResolution : public ::testing::TestWithParam<BlurredCase> {};

TEST_P(BlurredLowResolution, ReadsExactlyWithoutDoubt) {
  const BlurredCase& c = GetParam();
  const std::string text = Pad72("HELLO, WORLD 1979 (A*B+C) = D/E $.");
  const punch::CoverageImage image = punch::RenderCoverage(OneCard(text, c.dpi, c.turn));
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  spec.look.blurPx = c.blur;
  spec.look.noise = c.noise;
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::WriteFileBytes(path, punch::EncodePicture(image, spec));

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_TRUE(r.cards[0].doubtfulColumns.empty()) << r.console;
  EXPECT_TRUE(r.cards[0].orientationSure) << r.console;
}

INSTANTIATE_TEST_SUITE_P(Cards, BlurredLowResolution, ::testing::ValuesIn(kBlurredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At 75 dpi a hole rectangle holds about 39 pixel centres: a pixel of the
// two-colour threshold moves a fill by a tenth, and the rule of whole pixels
// left a column of this card in doubt; coverage on the grey judges it.
TEST(CoverageAt75Dpi, TurnedCardReadsExactlyWithoutDoubt) {
  const std::string text = Pad72("THE QUICK BROWN FOX JUMPS OVER 0123456789 +-*/()=,.$ @#%&");
  const punch::CoverageImage image = punch::RenderCoverage(OneCard(text, 75.0, 1.5));
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  TempFolder folder;
  const std::string path = folder.File("card.png");
  punch::WriteFileBytes(path, punch::EncodePicture(image, spec));

  const FileReading r = ReadFile(path);
  ASSERT_TRUE(r.failures.empty()) << r.failures[0].first << "\n" << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_TRUE(r.cards[0].doubtfulColumns.empty()) << r.console;
}

}  // namespace
}  // namespace tessaro
