// The IBM 029 / EBCDIC card code of the 62 characters that the shipped code
// table "ibmkaart.tex" holds, and the text of that file.
//
// Each code is written in the keypunch's own notation ("12-3-8": rows 12, 3
// and 8 punched); the file's marks are derived from these codes, so the table
// file and CardCode cannot disagree.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "punch/punch.h"

namespace tessaro::punch {
namespace {

struct CodeEntry {
  char character;
  std::string_view punches;  // rows joined by "-"; empty for no punch
};

// Entry order of the file: space, digits, letters, then the specials in the
// order of their zone (12, 11, 0, none).
constexpr std::array<CodeEntry, 62> kEntries{{
    {' ', ""},       {'0', "0"},      {'1', "1"},      {'2', "2"},      {'3', "3"},
    {'4', "4"},      {'5', "5"},      {'6', "6"},      {'7', "7"},      {'8', "8"},
    {'9', "9"},      {'A', "12-1"},   {'B', "12-2"},   {'C', "12-3"},   {'D', "12-4"},
    {'E', "12-5"},   {'F', "12-6"},   {'G', "12-7"},   {'H', "12-8"},   {'I', "12-9"},
    {'J', "11-1"},   {'K', "11-2"},   {'L', "11-3"},   {'M', "11-4"},   {'N', "11-5"},
    {'O', "11-6"},   {'P', "11-7"},   {'Q', "11-8"},   {'R', "11-9"},   {'S', "0-2"},
    {'T', "0-3"},    {'U', "0-4"},    {'V', "0-5"},    {'W', "0-6"},    {'X', "0-7"},
    {'Y', "0-8"},    {'Z', "0-9"},    {'&', "12"},     {'-', "11"},     {'/', "0-1"},
    {'.', "12-3-8"}, {'<', "12-4-8"}, {'(', "12-5-8"}, {'+', "12-6-8"}, {'|', "12-7-8"},
    {'!', "11-2-8"}, {'$', "11-3-8"}, {'*', "11-4-8"}, {')', "11-5-8"}, {';', "11-6-8"},
    {',', "0-3-8"},  {'%', "0-4-8"},  {'_', "0-5-8"},  {'>', "0-6-8"},  {'?', "0-7-8"},
    {':', "2-8"},    {'#', "3-8"},    {'@', "4-8"},    {'\'', "5-8"},   {'=', "6-8"},
    {'"', "7-8"},    {'\\', "0-2-8"},
}};

// Index of a card row in a ColumnCode: row 12 is 0, row 11 is 1, row 0 is 2,
// row d (1..9) is d + 2.
int RowIndex(std::string_view row) {
  if (row == "12") return 0;
  if (row == "11") return 1;
  if (row.size() == 1 && row[0] >= '0' && row[0] <= '9') return row[0] - '0' + 2;
  throw std::logic_error("bad card row in the code table: " + std::string(row));
}

ColumnCode ParsePunches(std::string_view punches) {
  ColumnCode code(12, false);
  while (!punches.empty()) {
    const size_t dash = punches.find('-');
    code[RowIndex(punches.substr(0, dash))] = true;
    punches = dash == std::string_view::npos ? std::string_view() : punches.substr(dash + 1);
  }
  return code;
}

// The labels of the twelve row lines, from the top edge of the card down.
constexpr std::array<std::string_view, 12> kRowLabels{
    "12  ", "11  ", " 0  ", " 1  ", " 2  ", " 3  ", " 4  ", " 5  ", " 6  ", " 7  ", " 8  ", " 9  "};

// Lines 1 to 11 of the file: a heading that the reader skips.
constexpr std::array<std::string_view, 11> kHeading{
    "IBM 80-column card code (IBM 029 keypunch, EBCDIC), 62 characters.",
    "",
    "Line 12 holds the characters, one per column, at positions 5 to 66.",
    "Lines 14 to 25 hold the card rows 12, 11, 0, 1, 2, ..., 9, in this",
    "order from the top edge of the card down; under each character an",
    "\"O\" marks a punched row and a blank an unpunched one.",
    "Positions 1 to 4 of these lines are labels; line 13 numbers the",
    "characters (position 5 is character 1); lines 1 to 11 and 13 are",
    "not read. A column whose punches match no character reads as \"?\".",
    "The space is the column without punches (the first character).",
    "",
};

}  // namespace

std::optional<ColumnCode> CardCode(char c) {
  for (const CodeEntry& entry : kEntries) {
    if (entry.character == c) return ParsePunches(entry.punches);
  }
  return std::nullopt;
}

const std::string& CodeTableCharacters() {
  static const std::string characters = [] {
    std::string s;
    for (const CodeEntry& entry : kEntries) s += entry.character;
    return s;
  }();
  return characters;
}

std::string CodeTableFileText() {
  std::string text;
  for (std::string_view line : kHeading) {
    text += line;
    text += '\n';
  }
  text += "chr " + CodeTableCharacters() + "\n";

  // Line 13: a ruler numbering the characters, a digit every tenth.
  std::string ruler = "nr  ";
  for (int k = 1; k <= static_cast<int>(kEntries.size()); ++k) {
    ruler += k % 10 == 0 ? static_cast<char>('0' + k / 10) : (k % 5 == 0 ? ':' : '.');
  }
  text += ruler + "\n";

  for (int row = 0; row < 12; ++row) {
    std::string line(kRowLabels[row]);
    for (const CodeEntry& entry : kEntries) {
      line += ParsePunches(entry.punches)[row] ? 'O' : ' ';
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace tessaro::punch
