// All 80 columns and the card picture in text, read back from punched cards.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/card_picture.h"
#include "tests/batch/batch_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

// Punches cards into pictures, reads them back through RunReader and compares lines, status and
// messages with the text that was punched. kCard, which carries SQRS0420 as its sequence field, is
// both input and expected output. Options are changed between runs of one test, so later runs keep
// the earlier settings; the last test calls CardPicture directly, with no scan.
const std::string kCard = DeckCard("      X = A(I) + 12.5 * B", "SQRS0420");

TEST(Columns, EightyColumnsGiveTheSequenceFieldAndSeventyTwoDoNot) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WriteCard(folder, "card.bmp", kCard)};
  const BatchRun text72 = RunReader(options);
  EXPECT_EQ(text72.status, kReadOk) << text72.err;
  EXPECT_EQ(text72.lines, std::vector<std::string>{kCard.substr(0, 72)});

  options.columns = kCardColumns;
  const BatchRun text80 = RunReader(options);
  EXPECT_EQ(text80.status, kReadOk) << text80.err;
  EXPECT_EQ(text80.lines, std::vector<std::string>{kCard});

  // The columns stay at 80 from the run above, so the JSON text must hold the sequence field too.
  options.json = true;
  const BatchRun json = RunReader(options);
  ASSERT_EQ(json.lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(json.lines[0])["text"], kCard);
}

// The shipped code table with the marks of `c` changed to every row punched,
// so that the card code of `c` is found in no entry.
std::string TableWithout(const TempFolder& folder, char c) {
  std::ifstream in(CodeTablePath(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // `c` must occur in this line at index 4 or later, since the position found is the column
  // overwritten in the twelve rows below.
  const size_t position = lines.at(11).find(c, 4);
  for (size_t row = 13; row <= 24; ++row) {
    // A row may end before that column; blanks are added so that the index exists.
    lines.at(row).resize(std::max(lines[row].size(), position + 1), ' ');
    lines[row][position] = 'O';
  }
  const std::string path = folder.File("table.tex");
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  return path;
}

TEST(Columns, UnknownPatternInColumnsPastTheTextCountsOnlyWhenPrinted) {
  TempFolder folder;
  ReadOptions options;
  options.codeTable = TableWithout(folder, '7');
  // The only 7 is in column 80, so reading 72 columns succeeds and reading 80 meets one unknown
  // column.
  options.scans = {WriteCard(folder, "card.bmp", DeckCard("OK", "00000007"))};
  EXPECT_EQ(RunReader(options).status, kReadOk);
  options.columns = kCardColumns;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(run.status, kReadIncomplete);
  EXPECT_NE(run.err.find("1 column(s) unknown"), std::string::npos) << run.err;
}

TEST(Columns, AsciiPictureShowsEveryPunchedCellUnderTheText) {
  TempFolder folder;
  ReadOptions options;
  options.scans = {WriteCard(folder, "card.bmp", kCard)};
  options.ascii = true;
  options.columns = kCardColumns;
  const BatchRun run = RunReader(options);
  EXPECT_EQ(run.status, kReadOk) << run.err;
  // The line, 12 rows, an empty line.
  ASSERT_EQ(run.lines.size(), 14u);
  EXPECT_EQ(run.lines[0], kCard);
  EXPECT_EQ(run.lines[13], "");
  const char* names[] = {"12", "11", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (size_t row = 0; row < 12; ++row) {
    std::string expected;
    // Index 0 of a card code is row 12 and index 11 is row 9. The X in column 7 is punched 0-7, so
    // it gives O in the rows named 0 and 7.
    for (char c : kCard) expected += punch::CardCode(c).value()[row] ? 'O' : '.';
    EXPECT_EQ(run.lines[row + 1], expected + " " + names[row]) << "row " << names[row];
  }
}

TEST(Columns, AsciiPictureOfSeventyTwoColumnsStillDrawsEighty) {
  // Two characters of text against 80 columns of punches: a picture cut to the text would lose
  // this hole.
  std::vector<std::string> punched(80, std::string(12, ' '));
  punched[79][0] = 'O';  // column 80, row 12
  const std::string picture = CardPicture("AB", punched);
  std::istringstream in(picture);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "AB");
  std::getline(in, line);
  EXPECT_EQ(line, std::string(79, '.') + "O 12");
}

}  // namespace
}  // namespace tessaro
