// Never silently wrong, end to end: cards of other shapes read by their code
// or reported as not sure, clean cards with no doubt, dust that merges holes
// and cards cut off by the picture's edge reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "reading/messages.h"
#include "testsupport/read_back.h"

namespace tessaro {
namespace {

using namespace testing;

const std::string kText = Pad72("      PROGRAM TURNED(INPUT, OUTPUT); X = Y * 2 + 1 / 3 - 4");
const std::string kNumbers = Pad72("0123456789 31415926 27182818 1414 1732 2236 000111222333");
const std::string kBlank(72, ' ');

punch::CardShape Shape(punch::CornerCut cut, double radiusMm = 0.0, bool mark = false) {
  punch::CardShape s;
  s.cut = cut;
  s.cornerRadiusIn = radiusMm / 25.4;
  s.cornerMark = mark;
  return s;
}

struct ShapeCase {
  const char* name;
  punch::CardShape shape;
  const std::string* text;
  double turn;
  // What must come out: read exactly and sure, or (numbers, which read alike
  // either way up) not sure unless read exactly.
  bool codeDecides;
};

class ShapedCard : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapedCard, ReadByItsCodeOrReportedAsNotSure) {
  const ShapeCase& c = GetParam();
  punch::PageSpec page = OneCard(*c.text, 150, c.turn);
  page.cards[0].shape = c.shape;
  const PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  const CardReading& card = r.cards[0];
  ASSERT_EQ(card.outcome, CardReading::Outcome::Decoded) << r.console;
  if (c.codeDecides) {
    EXPECT_EQ(card.text, *c.text) << r.console;
    EXPECT_TRUE(card.orientationSure) << r.console;
    EXPECT_TRUE(card.doubtfulColumns.empty());
  } else {
    EXPECT_FALSE(card.orientationSure) << r.console;
    EXPECT_TRUE(card.HasDoubtReason(CardDoubt::OrientationNotSure) ||
                card.HasDoubtReason(CardDoubt::OrientationDisputed));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapedCard,
    ::testing::Values(
        ShapeCase{"NoCutText", Shape(punch::CornerCut::None), &kText, 0.0, true},
        ShapeCase{"NoCutTextTurned", Shape(punch::CornerCut::None), &kText, 180.0, true},
        ShapeCase{"NoCutTextSlanted", Shape(punch::CornerCut::None), &kText, -2.5, true},
        ShapeCase{"RoundedText", Shape(punch::CornerCut::None, 6.0), &kText, 0.0, true},
        ShapeCase{"RoundedTextTurned", Shape(punch::CornerCut::None, 6.0), &kText, 181.5, true},
        ShapeCase{"MarkText", Shape(punch::CornerCut::Standard, 0.0, true), &kText, 180.0, true},
        ShapeCase{"MarkTextSlanted", Shape(punch::CornerCut::Standard, 0.0, true), &kText, 183.0,
                  true},
        ShapeCase{"NoCutNumbers", Shape(punch::CornerCut::None), &kNumbers, 0.0, false},
        ShapeCase{"RoundedNumbersTurned", Shape(punch::CornerCut::None, 6.0), &kNumbers, 180.0,
                  false},
        ShapeCase{"MarkNumbers", Shape(punch::CornerCut::Standard, 0.0, true), &kNumbers, 180.0,
                  false},
        ShapeCase{"BlankRectangle", Shape(punch::CornerCut::None), &kBlank, 1.5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Doubt, CleanCardsHaveNone) {
  for (double turn : {0.0, 2.0, 90.0, 181.0}) {
    const PageReading r = ReadPage(OneCard(AllCharactersLine(), 150, turn));
    ASSERT_EQ(r.cards.size(), 1u) << r.console;
    const CardReading& card = r.cards[0];
    EXPECT_EQ(card.text, AllCharactersLine()) << "turned " << turn;
    EXPECT_FALSE(card.Doubtful()) << "turned " << turn << ": " << DoubtReasonsText(card) << "\n"
                                  << r.console;
    EXPECT_EQ(card.orientation, CardOrientation::AsIs);
    EXPECT_TRUE(card.orientationSure);
    EXPECT_FALSE(card.touchesEdge);
  }
}

// Cards with too few holes for the grid fit keep the model's start, placed
// by the outline: a clean one is still read without doubt, at either end of
// the card and turned.
TEST(Doubt, SparseCleanCardsHaveNone) {
  const std::string sparse[] = {Pad72("A"), Pad72("12"), Pad72("0123"),
                                Pad72(std::string(71, ' ') + "7")};
  for (const std::string& text : sparse) {
    for (double turn : {0.0, -3.0}) {
      const PageReading r = ReadPage(OneCard(text, 150, turn));
      ASSERT_EQ(r.cards.size(), 1u) << r.console;
      const CardReading& card = r.cards[0];
      EXPECT_EQ(card.text, text) << "turned " << turn;
      EXPECT_FALSE(card.Doubtful()) << "'" << text << "' turned " << turn << ": doubtful "
                                    << card.doubtfulColumns.size() << " " << DoubtReasonsText(card);
    }
  }
}

TEST(Doubt, CardWithItsCutOnTheOtherTopCornerIsStillRefused) {
  punch::PageSpec page = OneCard(kText, 150, 0.0);
  page.cards[0].shape = Shape(punch::CornerCut::OtherTopCorner);
  const PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].outcome, CardReading::Outcome::Rejected);
}

// A card cut off by the picture's edge. Seen from the back column 1 and the
// cut corner lie at the right: cut there, the card has no cut corner left
// and its mirror image fits better (refused, reported); cut 4 mm at the
// left, its outline places the grid a column off, which the side left at
// the right shows: every column doubtful and the reason. Cut along row 12's
// or row 9's side clear of the holes, the holes and the three sides inside
// fix the grid and the card reads as usual.
TEST(Doubt, CardCutOffByThePictureEdgeIsReported) {
  punch::PageSpec left = OneCard(kText, 150, 0.0);
  left.cards[0].centreXmm = 187.325 / 2 - 4.0;
  const PageReading l = ReadPage(left);
  ASSERT_EQ(l.cards.size(), 1u) << l.console;
  const CardReading& card = l.cards[0];
  ASSERT_EQ(card.outcome, CardReading::Outcome::Decoded) << l.console;
  EXPECT_TRUE(card.touchesEdge);
  EXPECT_EQ(card.doubtReasons, std::vector<CardDoubt>{CardDoubt::TouchesEdge});
  EXPECT_EQ(DoubtReasonsText(card), "the card touches the edge of the picture");
  EXPECT_EQ(card.doubtfulColumns.size(), 72u);
  for (int32_t k = 1; k <= 72; ++k) EXPECT_EQ(card.ColumnReason(k), ColumnDoubtReason::WholeCard);

  for (const auto& [dy, turn] : {std::pair{2.0, 0.0}, std::pair{-2.0, 0.0}, std::pair{1.5, 0.7}}) {
    punch::PageSpec page = OneCard(kText, 150, turn);
    page.cards[0].centreYmm = dy > 0 ? 82.55 / 2 - dy : page.heightMm - 82.55 / 2 - dy;
    const PageReading r = ReadPage(page);
    ASSERT_EQ(r.cards.size(), 1u) << r.console;
    const CardReading& cut = r.cards[0];
    EXPECT_TRUE(cut.touchesEdge) << dy;
    EXPECT_EQ(cut.text, kText) << dy;
    EXPECT_FALSE(cut.Doubtful()) << dy << ": " << DoubtReasonsText(cut);
  }

  punch::PageSpec right = OneCard(kText, 150, 0.0);
  right.cards[0].centreXmm = right.widthMm - 187.325 / 2 + 4.0;
  const PageReading g = ReadPage(right);
  ASSERT_EQ(g.cards.size(), 1u) << g.console;
  EXPECT_EQ(g.cards[0].outcome, CardReading::Outcome::Rejected);

  // Near the edge but not touching it: nothing to report.
  punch::PageSpec page = OneCard(kText, 150, 0.0);
  page.cards[0].centreXmm = page.widthMm - 187.325 / 2 - 1.0;
  const PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 1u);
  EXPECT_EQ(r.cards[0].text, kText);
  EXPECT_FALSE(r.cards[0].touchesEdge);
  EXPECT_FALSE(r.cards[0].Doubtful());
}

// Heavy dust merges specks with holes: whatever comes out wrong is reported,
// and the columns it got wrong are among the doubtful ones.
TEST(Doubt, DustMergedWithHolesIsNeverSilent) {
  int unscreenedSeen = 0;
  for (uint32_t seed : {4u, 9u}) {
    punch::PageSpec page = OneCard(kText, 150, 1.2);
    page.dust.count = 150;
    page.dust.areaOfHole = 0.6;
    page.seed = seed;
    const PageReading r = ReadPage(page);
    ASSERT_EQ(r.cards.size(), 1u) << r.console;
    const CardReading& card = r.cards[0];
    ASSERT_EQ(card.outcome, CardReading::Outcome::Decoded);
    unscreenedSeen += card.doubtfulColumns.empty() ? 0 : 1;
    for (size_t k = 0; k < 72; ++k) {
      if (card.text[k] == kText[k]) continue;
      const int32_t column = static_cast<int32_t>(k) + 1;
      EXPECT_NE(std::find(card.doubtfulColumns.begin(), card.doubtfulColumns.end(), column),
                card.doubtfulColumns.end())
          << "seed " << seed << ": column " << column << " wrong and not doubtful";
    }
  }
  EXPECT_GT(unscreenedSeen, 0) << "no seed put dust over a hole: the test shows nothing";
}

// Holes punched off register (or a grid that settles a column off): near
// half a pitch the fit may settle on the neighbouring columns, and the text
// comes out shifted. Whatever comes out, it is never a wrong text without a
// doubt; at half a pitch (where nothing else tells) the card is in doubt as a
// whole for the grid's distance from the outline, and a small offset is read
// without any doubt. Holes across few columns (a short text, one character,
// the far end alone) leave the grid free to slide: the card's side says.
TEST(Doubt, HolesOffRegisterAreNeverReadShiftedInSilence) {
  enum Whole { kNo, kYes, kEither };
  struct Case {
    double shift;  // column pitches
    Whole wholeCardDoubt;
  };
  const Case cases[] = {{0.0, kNo},     {0.1, kNo},     {-0.1, kNo},  {0.45, kEither},
                        {0.5, kYes},    {-0.45, kYes},  {-0.5, kYes}, {0.55, kYes}};
  const std::string texts[] = {kText, Pad72("OFF REGISTER"), Pad72("A"),
                               Pad72(std::string(62, ' ') + "FAR END 1")};
  for (const std::string& text : texts) {
    for (const Case& c : cases) {
      for (double dpi : {100.0, 150.0}) {
        punch::PageSpec page = OneCard(text, dpi, 0.0);
        page.cards[0].holeShiftColumns = c.shift;
        const PageReading r = ReadPage(page);
        ASSERT_EQ(r.cards.size(), 1u) << r.console;
        const CardReading& card = r.cards[0];
        const std::string what = "\"" + text.substr(0, 16) + "\" shift " + std::to_string(c.shift) +
                                 " at " + std::to_string(static_cast<int>(dpi)) + " dpi";
        if (card.outcome != CardReading::Outcome::Decoded) continue;  // refused: said
        if (card.text != text) {
          EXPECT_TRUE(card.Doubtful()) << what << ": " << card.text;
        }
        const bool offOutline = card.HasDoubtReason(CardDoubt::GridOffOutline);
        if (c.wholeCardDoubt != kEither) {
          EXPECT_EQ(offOutline, c.wholeCardDoubt == kYes) << what << ": " << DoubtReasonsText(card);
        }
        if (c.wholeCardDoubt == kNo) {
          EXPECT_EQ(card.text, text) << what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaro
