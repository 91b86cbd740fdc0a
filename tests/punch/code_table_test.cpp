// The shipped code table file and CardCode: the file is exactly what the
// library writes, its marks are the IBM 029 codes, and it reads back through
// the table format (character line 12, row lines 14 to 25, positions 5..66).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_view.h"
#include "punch/punch.h"

namespace tessaro::punch {
namespace {

// Checks the code table from three sides: the shipped file against CodeTableFileText, the marks in
// that text against CardCode, and CardCode against punch combinations written out by hand. Lines
// cuts the text so that file line n is element n - 1. Punches builds the expected codes from row
// names, so they do not come from the table under test.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Card rows as written on the keypunch, e.g. "12-3-8", into a ColumnCode.
ColumnCode Punches(const std::vector<int>& rows) {
  // Index 0 is row 12, index 1 is row 11, and digit row r is index r + 2. So {12, 3, 8} sets
  // indexes 0, 5 and 10, and an empty list gives a blank column.
  ColumnCode code(12, false);
  for (int row : rows) code[row == 12 ? 0 : row == 11 ? 1 : row + 2] = true;
  return code;
}

TEST(CodeTable, ShippedFileIsTheLibraryText) {
  const std::string file =
      testing::ReadText(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex");
  EXPECT_EQ(file, CodeTableFileText());
  EXPECT_EQ(file.find('\r'), std::string::npos);
}

TEST(CodeTable, FileReadsBackAsCardCodes) {
  const std::vector<std::string> lines = Lines(CodeTableFileText());
  ASSERT_GE(lines.size(), 25u);
  const std::string& chars = CodeTableCharacters();
  ASSERT_EQ(chars.size(), 62u);
  // Positions 5 to 66 are indexes 4 to 65, hence at least 66 characters. The row lines below need
  // the same length, so their trailing blanks must stay in the file.
  ASSERT_GE(lines[11].size(), 66u);
  EXPECT_EQ(lines[11].substr(4, 62), chars);
  std::set<char> seenChars;
  std::set<std::string> seenPatterns;
  for (size_t k = 0; k < 62; ++k) {
    const char c = lines[11][4 + k];
    const std::optional<ColumnCode> code = CardCode(c);
    ASSERT_TRUE(code) << "no code for '" << c << "'";
    ASSERT_EQ(code->size(), 12u);
    std::string pattern;
    for (int q = 0; q < 12; ++q) {
      const std::string& row = lines[13 + q];
      ASSERT_GE(row.size(), 66u) << "row line " << q + 1;
      const char mark = row[4 + k];
      ASSERT_TRUE(mark == 'O' || mark == ' ') << "mark '" << mark << "'";
      EXPECT_EQ(mark == 'O', (*code)[q]) << "'" << c << "' row line " << q + 1;
      pattern += mark;
    }
    EXPECT_TRUE(seenChars.insert(c).second) << "character '" << c << "' twice";
    // Two characters with the same marks could not be told apart when a card is read back.
    EXPECT_TRUE(seenPatterns.insert(pattern).second) << "pattern of '" << c << "' twice";
  }
}

TEST(CodeTable, Ibm029Codes) {
  // Digits punch their own row; letters are zone 12, 11 or 0 plus a digit.
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(CardCode(static_cast<char>('0' + d)), Punches({d}));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(CardCode(static_cast<char>('A' + i)), Punches({12, i + 1}));
    EXPECT_EQ(CardCode(static_cast<char>('J' + i)), Punches({11, i + 1}));
  }
  // S starts at digit 2, because 0-1 is the slash; i = 7 gives Z as 0-9.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(CardCode(static_cast<char>('S' + i)), Punches({0, i + 2}));
  const struct {
    char c;
    std::vector<int> rows;
  } specials[] = {
      {' ', {}},         {'&', {12}},       {'-', {11}},       {'/', {0, 1}},     {'.', {12, 3, 8}},
      {'<', {12, 4, 8}}, {'(', {12, 5, 8}}, {'+', {12, 6, 8}}, {'|', {12, 7, 8}}, {'!', {11, 2, 8}},
      {'$', {11, 3, 8}}, {'*', {11, 4, 8}}, {')', {11, 5, 8}}, {';', {11, 6, 8}}, {',', {0, 3, 8}},
      {'%', {0, 4, 8}},  {'_', {0, 5, 8}},  {'>', {0, 6, 8}},  {'?', {0, 7, 8}},  {':', {2, 8}},
      {'#', {3, 8}},     {'@', {4, 8}},     {'\'', {5, 8}},    {'=', {6, 8}},     {'"', {7, 8}},
      {'\\', {0, 2, 8}},
  };
  for (const auto& s : specials) EXPECT_EQ(CardCode(s.c), Punches(s.rows)) << "'" << s.c << "'";
}

TEST(CodeTable, CharactersOutsideTheTableHaveNoCode) {
  for (char c : std::string("abz^~[]{}`\t\n\x7f\x80\xa2")) EXPECT_FALSE(CardCode(c)) << int(c);
  // A string built from a literal ends at the first NUL, so this character needs its own check.
  EXPECT_FALSE(CardCode('\0'));
}

}  // namespace
}  // namespace tessaro::punch
