// Printed fronts and dirty backs read through the reader as the command-line
// reader reads a file: every cell of the fitted grid is judged from its
// pixels, so print that touches or overlaps holes, a bold stamp, and dust
// touching a hole leave the text as it was punched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testsupport/import_fixture.h"
#include "punch/card_geometry.h"

namespace tessaro {
namespace {

using namespace testing;

const std::string kText = Pad72("PAYROLL 1962-03-12 (A*B+C) = D/E, 0123456789 QRSTUVWXYZ $.");

// --- Printed fronts ---

struct FrontCase {
  const char* name;
  double dpi;
  double turn;
  bool grey;
};

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

const FrontCase kFronts[] = {
    {"TwoColourAt150", 150, 0.0, false},     {"TwoColourTurnedAt150", 150, 181.5, false},
    {"GreyTurnedAt150", 150, -2.0, true},    {"TwoColourTurnedAt200", 200, 2.5, false},
    {"GreyHalfTurnAt200", 200, 180.0, true}, {"TwoColourTurnedAt300", 300, -1.5, false},
    {"GreyTurnedAt300", 300, 178.0, true},   {"TwoColourTurnedAt600", 600, 1.0, false},
};

class PrintedFront : public ::testing::TestWithParam<FrontCase> {};

TEST_P(PrintedFront, ReadsExactly) {
  const FrontCase& c = GetParam();
  punch::PageSpec page = OneCard(kText, c.dpi, c.turn, true);
  punch::PrintSpec& print = page.cards[0].print;
  print.form = print.interpretation = true;
  print.stamp = "PAID 12 MAR";  // over columns 14-44, rows 3 and 4, over holes
  print.stampColumn = 14;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = c.grey;
  TempFolder folder;
  const std::string path = folder.File("front.png");
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));

  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, kText) << r.console;
  ASSERT_TRUE(r.import.has_value());
  EXPECT_TRUE(r.import->mirrored);
}

INSTANTIATE_TEST_SUITE_P(ResolutionsTurnsAndTones, PrintedFront, ::testing::ValuesIn(kFronts),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Which way up and which side: the print, the cut corner and the code ---

// Numbers read alike either way up, so for them the print (and the corner,
// when there is one) must tell; a front cut on the other top corner has the
// outline of a back, so print and corner disagree and the card is reported.
const std::string kNumbers = Pad72("0123456789 31415926 27182818 1414 1732 2236 000111222333");

struct TurnCase {
  const char* name;
  punch::CornerCut cut;
  const std::string* text;
  double turn;
  bool sure;  // read exactly and sure; else reported as not sure
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

const TurnCase kTurns[] = {
    {"NoCutTextUpright", punch::CornerCut::None, &kText, 0.5, true},
    {"NoCutTextHalfTurn", punch::CornerCut::None, &kText, 180.5, true},
    {"NoCutTextQuarterTurn", punch::CornerCut::None, &kText, 90.0, true},
    {"NoCutNumbersUpright", punch::CornerCut::None, &kNumbers, -0.5, true},
    {"NoCutNumbersHalfTurn", punch::CornerCut::None, &kNumbers, 179.5, true},
    {"NoCutNumbersThreeQuarterTurn", punch::CornerCut::None, &kNumbers, 270.0, true},
    {"CutNumbersHalfTurn", punch::CornerCut::Standard, &kNumbers, 180.0, true},
    {"OtherCutTextUpright", punch::CornerCut::OtherTopCorner, &kText, 0.5, false},
    {"OtherCutNumbersHalfTurn", punch::CornerCut::OtherTopCorner, &kNumbers, 180.5, false},
};

class PrintedFrontTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(PrintedFrontTurn, ReadsExactlyOrIsReported) {
  const TurnCase& c = GetParam();
  punch::PageSpec page = OneCard(*c.text, 150, c.turn, true);
  page.cards[0].shape.cut = c.cut;
  page.cards[0].print.form = page.cards[0].print.interpretation = true;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  TempFolder folder;
  const std::string path = folder.File("front.png");
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));

  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  const CardReading& card = r.cards[0];
  ASSERT_EQ(card.outcome, CardReading::Outcome::Decoded) << r.console;
  if (c.sure) {
    EXPECT_EQ(card.text, *c.text) << r.console;
    EXPECT_TRUE(card.orientationSure) << r.console;
    EXPECT_TRUE(card.doubtfulColumns.empty()) << r.console;
    ASSERT_TRUE(r.import.has_value());
    EXPECT_TRUE(r.import->mirrored);
  } else {
    EXPECT_FALSE(card.orientationSure) << card.text << "\n" << r.console;
    EXPECT_TRUE(card.Doubtful());
  }
}

INSTANTIATE_TEST_SUITE_P(CornersTextsAndTurns, PrintedFrontTurn, ::testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A form printed in a light ink ---

// The two-colour threshold is chosen for the holes and drops a light print;
// judged on the grey picture, the print still shows a front. A front with no
// print, clean or noisy, looks just like the back of a card cut on the other
// top corner and stays not sure of its side.
struct LightInkCase {
  const char* name;
  bool printed;
  double ink;    // darkness of the print
  double noise;  // grey noise, tone levels
  double turn;
};

void PrintTo(const LightInkCase& c, std::ostream* os) { *os << c.name; }

const LightInkCase kLightInk[] = {
    {"HalfInk", true, 0.5, 0.0, 0.5},
    {"ThirdInkHalfTurn", true, 0.35, 0.0, 181.0},
    {"ThirdInkNoisyTurned", true, 0.35, 4.0, -2.0},
    {"NoPrint", false, 0.0, 0.0, 0.5},
    {"NoPrintNoisyHalfTurn", false, 0.0, 6.0, 179.0},
};

class LightInkFront : public ::testing::TestWithParam<LightInkCase> {};

TEST_P(LightInkFront, ShowsItsSideByThePrintAlone) {
  const LightInkCase& c = GetParam();
  punch::PageSpec page = OneCard(kText, 100, c.turn, true);
  punch::PrintSpec& print = page.cards[0].print;
  print.form = print.interpretation = c.printed;
  print.ink = c.ink;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  spec.look.noise = c.noise;
  TempFolder folder;
  const std::string path = folder.File("front.png");
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));

  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  const CardReading& card = r.cards[0];
  ASSERT_EQ(card.outcome, CardReading::Outcome::Decoded) << r.console;
  EXPECT_EQ(card.text, kText) << r.console;
  ASSERT_TRUE(r.import.has_value());
  EXPECT_TRUE(r.import->mirrored);
  EXPECT_EQ(card.orientationSure, c.printed) << r.console;
  EXPECT_EQ(card.Doubtful(), !c.printed) << r.console;
}

INSTANTIATE_TEST_SUITE_P(InksNoiseAndTurns, LightInkFront, ::testing::ValuesIn(kLightInk),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Dust touching a hole ---

// A round black speck on the card touching the hole of card column `column`,
// row index `row` (0 = row 12), at the given side of the hole.
enum class Side { Long, End, Corner };

struct SpeckCase {
  const char* name;
  double diameterOfHoleWidth;  // the speck's diameter over the hole's width
  Side side;
};

void PrintTo(const SpeckCase& c, std::ostream* os) { *os << c.name; }

const SpeckCase kSpecks[] = {
    {"HalfAtTheLongSide", 0.5, Side::Long},        {"HalfAtTheEnd", 0.5, Side::End},
    {"WholeAtTheLongSide", 1.0, Side::Long},       {"WholeAtTheEnd", 1.0, Side::End},
    {"WholeAtTheCorner", 1.0, Side::Corner},       {"OneAndAHalfAtTheEnd", 1.5, Side::End},
    {"OneAndAHalfAtTheCorner", 1.5, Side::Corner},
};

class SpeckOnAHole : public ::testing::TestWithParam<SpeckCase> {};

TEST_P(SpeckOnAHole, LeavesTheTextAsItWas) {
  const SpeckCase& c = GetParam();
  const double dpi = 150;
  punch::PageSpec page = OneCard(kText, dpi, 1.5);
  punch::CoverageImage image = punch::RenderCoverage(page);
  const punch::PlacedCard card(page.cards[0], dpi, 1.0, 1.0);
  // Specks on the holes of column 1 ('P': rows 11 and 7) and column 9 ('1').
  const struct { int column, rowIndex; } holes[] = {{1, 1}, {1, 9}, {9, 3}};
  const double radius = c.diameterOfHoleWidth * punch::kHoleWidthIn / 2;  // inches
  for (const auto& hole : holes) {
    const double hx = punch::kColumn1In + (hole.column - 1) * punch::kColumnPitchIn;
    const double hy = punch::kRow12In + hole.rowIndex * punch::kRowPitchIn;
    const double halfW = punch::kHoleWidthIn / 2, halfH = punch::kHoleHeightIn / 2;
    // The speck's centre, front frame, so that it overlaps the hole by a
    // tenth of its radius.
    double sx = hx, sy = hy;
    switch (c.side) {
      case Side::Long:
        sx = hx + halfW + 0.9 * radius;
        break;
      case Side::End:
        sy = hy + halfH + 0.9 * radius;
        break;
      case Side::Corner:
        sx = hx + halfW + 0.6 * radius;
        sy = hy - halfH - 0.6 * radius;
        break;
    }
    double px, py;
    card.FromFront(sx, sy, px, py);
    const double rp = radius * dpi;
    for (int y = static_cast<int>(py - rp) - 1; y <= static_cast<int>(py + rp) + 1; ++y)
      for (int x = static_cast<int>(px - rp) - 1; x <= static_cast<int>(px + rp) + 1; ++x)
        if (std::hypot(x + 0.5 - px, y + 0.5 - py) <= rp)
          image.coverage[static_cast<size_t>(y) * image.width + x] = 0.0f;
  }
  TempFolder folder;
  const std::string path = folder.File("dusty.bmp");
  punch::WriteFileBytes(path, punch::EncodeBmp(image));

  const FileReading r = ReadFile(path);
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, kText) << r.console;
}

INSTANTIATE_TEST_SUITE_P(SizesAndPlaces, SpeckOnAHole, ::testing::ValuesIn(kSpecks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro
