// Cards as scanners give them: every resolution, holes somewhat smaller or
// larger than nominal, dust, and cards scanned from either side.
#include <gtest/gtest.h>

#include "testsupport/read_back.h"

namespace tessaro {
namespace {

using namespace testing;

// The third line gathers the special characters. The escaped quote and backslash each take one
// column on the card, so Pad72 counts them as single characters.
const std::string kDeck[] = {
    Pad72("      PROGRAM SQUARES"),
    Pad72("      S = 0.0"),
    Pad72("      DO 10 I = 1, 12 $ 'A' <B> (C+D) | E! F; G, H% _ ? : # @ = \" \\ &"),
};

class EveryResolution : public ::testing::TestWithParam<double> {};

TEST_P(EveryResolution, DeckReadsExactly) {
  const double dpi = GetParam();
  punch::PageSpec page = punch::DeckPage({kDeck[0], kDeck[1], kDeck[2]}, dpi);
  // Only the middle card is given this extra setting, so the reader has to find the angle card by
  // card and not once for the page.
  page.cards[1].rotationDeg = 1.5;
  PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 3u) << dpi << " dpi\n" << r.console;
  // The order of the cards on the page is not part of the check, so the texts read and the texts
  // punched are both sorted before they are compared.
  std::vector<std::string> texts = r.texts(), expected(std::begin(kDeck), std::end(kDeck));
  std::sort(texts.begin(), texts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected) << dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Dpi, EveryResolution,
                         ::testing::Values(100.0, 150.0, 200.0, 300.0, 400.0, 600.0));

struct HoleSize {
  double dpi, scaleX, scaleY;
};

class ScaledHoles : public ::testing::TestWithParam<HoleSize> {};

TEST_P(ScaledHoles, ReadExactly) {
  const HoleSize c = GetParam();
  const std::string text = AllCharactersLine();
  punch::PageSpec page = OneCard(text, c.dpi, -2.0);
  page.holeScaleX = c.scaleX;
  page.holeScaleY = c.scaleY;
  PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << c.dpi << " dpi, holes x" << c.scaleX << " by x" << c.scaleY;
}

// Both axes shrink, both grow, or one does each, at two resolutions. The hole area becomes 0.81,
// 1.21 or 0.99 of nominal, so the mixed pairs nearly keep the area and change the proportions
// instead.
INSTANTIATE_TEST_SUITE_P(TenPercent, ScaledHoles,
                         ::testing::Values(HoleSize{150, 0.9, 0.9}, HoleSize{150, 1.1, 1.1},
                                           HoleSize{150, 0.9, 1.1}, HoleSize{150, 1.1, 0.9},
                                           HoleSize{300, 0.9, 0.9}, HoleSize{300, 1.1, 1.1},
                                           HoleSize{300, 0.9, 1.1}, HoleSize{300, 1.1, 0.9}));

// The specks are tried at a quarter and at half of a hole's area. The whole line must match, so a
// speck taken for a hole and changing a character fails the test.
TEST(RealHoles, DustOfAQuarterAndAHalfHoleIsDiscarded) {
  const std::string text = AllCharactersLine();
  for (double speck : {0.25, 0.5}) {
    punch::PageSpec page = OneCard(text, 150, 1.0);
    page.dust.count = 60;
    page.dust.areaOfHole = speck;
    page.dust.clearOfEdges = true;
    page.seed = 11;
    PageReading r = ReadPage(page);
    ASSERT_EQ(r.cards.size(), 1u) << r.console;
    EXPECT_EQ(r.cards[0].text, text) << "specks of " << speck << " hole";
  }
}

struct Side {
  double dpi, turn;
};

class SideCheck : public ::testing::TestWithParam<Side> {};

// The two pages differ only in the front flag, so the side alone decides between reading and
// refusal. For the back, the fit as scanned must score strictly higher than the mirrored one. The
// refused front still appears as one card, with its outcome set to Rejected.
TEST_P(SideCheck, BackIsReadAndFrontIsRefused) {
  const Side c = GetParam();
  const std::string text = Pad72("SIDE CHECK 0123456789");
  PageReading back = ReadPage(OneCard(text, c.dpi, c.turn, false));
  ASSERT_EQ(back.cards.size(), 1u) << back.console;
  EXPECT_EQ(back.cards[0].text, text) << c.dpi << " dpi, turned " << c.turn;
  EXPECT_GT(back.cards[0].fitScore, back.cards[0].mirrorScore);

  PageReading front = ReadPage(OneCard(text, c.dpi, c.turn, true));
  ASSERT_EQ(front.cards.size(), 1u) << front.console;
  EXPECT_EQ(front.cards[0].outcome, CardReading::Outcome::Rejected)
      << c.dpi << " dpi, turned " << c.turn << ": read as " << front.cards[0].text;
}

// Resolutions 100, 300 and 600 run through all four turns (0, 3, 90 and 181 degrees); 150, 200 and
// 400 take one turn each.
INSTANTIATE_TEST_SUITE_P(TurnsAndResolutions, SideCheck,
                         ::testing::Values(Side{100, 0}, Side{100, 3}, Side{100, 90},
                                           Side{100, 181}, Side{150, 3}, Side{200, 90},
                                           Side{300, 0}, Side{300, 3}, Side{300, 90},
                                           Side{300, 181}, Side{400, 181}, Side{600, 0},
                                           Side{600, 3}, Side{600, 90}, Side{600, 181}));

TEST(RealHoles, HalfPixelBandLosesHolesAtThreeHundredDpi) {
  // What the physical band mends: with a band of half a pixel the nominal
  // holes of a 300-dpi scan fail the area test and the card reads blank.
  PipelineOptions halfPixel;
  halfPixel.physicalHoleBand = false;
  const std::string text = Pad72("HOLES");
  PageReading r = ReadPage(OneCard(text, 300), halfPixel);
  ASSERT_EQ(r.cards.size(), 1u);
  // The card itself is still found, as the count above demands. Only a text different from the
  // punched one is required here, so the check does not depend on how many holes are lost.
  EXPECT_NE(r.cards[0].text, text);
}

}  // namespace
}  // namespace tessaro
