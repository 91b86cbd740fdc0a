/*
 * Punches known text on rendered pages, reads each page back with ReadPage and compares the
 * resulting card readings with what was punched. Most tests build a page with OneCard, while the
 * dust test uses punch::DeckPage for two cards. Each checks the number of cards before it touches
 * cards[0] or the texts, and a failed count prints the reader's console output. The last test also
 * hands ReadPage an edited code table file.
 */
#include "testsupport/read_back.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace tessaro {
namespace {

using namespace testing;

TEST(ReadBack, EveryCharacterAtOneHundredFiftyDpi) {
  const std::string text = AllCharactersLine();
  PageReading r = ReadPage(OneCard(text, 150));
  ASSERT_TRUE(r.identified) << r.console;
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << r.console;
  EXPECT_TRUE(r.cards[0].unknownColumns.empty());
  EXPECT_EQ(r.cards[0].holesWithoutCell, 0);
  EXPECT_GT(r.cards[0].qualityLast, 80.0);
}

struct TurnCase {
  double degrees;
};

class TurnedCard : public ::testing::TestWithParam<double> {};

TEST_P(TurnedCard, ReadsExactly) {
  const std::string text = Pad72("      PROGRAM TURNED(INPUT, OUTPUT); X = Y * 2 + 1 / 3 - 4");
  PageReading r = ReadPage(OneCard(text, 150, GetParam()));
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, text) << "turned by " << GetParam() << "\n" << r.console;
}

INSTANTIATE_TEST_SUITE_P(SmallAnglesAndHalfTurn, TurnedCard,
                         ::testing::Values(1.0, -2.5, 3.0, 180.0, 181.5));

TEST(ReadBack, TwoCardsOnAPageWithDust) {
  const std::vector<std::string> lines = {Pad72("FIRST CARD 0123456789"),
                                          Pad72("SECOND CARD ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
  punch::PageSpec page = punch::DeckPage(lines, 150);
  page.dust.count = 40;
  page.dust.areaOfHole = 0.25;
  page.seed = 7;
  PageReading r = ReadPage(page);
  ASSERT_EQ(r.cards.size(), 2u) << r.console;
  // Both lists are sorted because the test does not depend on the order in which the reader
  // returns the cards of a page.
  std::vector<std::string> texts = r.texts();
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> expected = lines;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
}

// With no holes to fit, the matrix is singular and the first quality is 0.0 %. The card must still
// come out as 72 spaces instead of being dropped.
TEST(ReadBack, BlankCardReadsAsSpacesAfterSingularFit) {
  PageReading r = ReadPage(OneCard("", 150));
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, std::string(72, ' '));
  EXPECT_EQ(r.cards[0].holes, 0);
  EXPECT_NE(r.console.find("DirekteInverse: singular matrix"), std::string::npos);
  EXPECT_NE(r.console.find("Quality of Fit at first =  0.0 %"), std::string::npos);
}

TEST(ReadBack, FrontSideCardIsRefused) {
  PageReading r = ReadPage(OneCard(Pad72("FACE UP"), 150, 0.0, /*front=*/true));
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].outcome, CardReading::Outcome::Rejected);
}

TEST(ReadBack, TableWithoutAnEntryDecodesItAsQuestionMark) {
  // The table without the letter Q: its column becomes "?".
  std::string table = punch::CodeTableFileText();
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaro-e2e-noq-" + std::to_string(::getpid()) + ".tex");
  {
    // Give entry Q the pattern of no character (row 12 and 11 and 0 together).
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < table.size()) {
      size_t end = table.find('\n', start);
      lines.push_back(table.substr(start, end - start));
      start = end + 1;
    }
    const size_t pos = lines[11].find('Q');
    ASSERT_NE(pos, std::string::npos);
    for (int row = 0; row < 3; ++row) {
      // A row may end before that position; padding it with spaces makes the index below valid and
      // keeps the other entries in place.
      lines[13 + row].resize(std::max(lines[13 + row].size(), pos + 1), ' ');
      lines[13 + row][pos] = 'O';
    }
    std::string edited;
    for (const auto& l : lines) edited += l + "\n";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ReadPage is given its path.
    std::ofstream(path) << edited;
  }
  const std::string text = Pad72("QUIZ");
  PageReading r = ReadPage(OneCard(text, 150), {}, path.string());
  ASSERT_EQ(r.cards.size(), 1u) << r.console;
  EXPECT_EQ(r.cards[0].text, Pad72("?UIZ"));
  // Columns count from 1: Q is the first character of the text, so it is reported as column 1.
  EXPECT_EQ(r.cards[0].unknownColumns, std::vector<int32_t>{1});
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tessaro
