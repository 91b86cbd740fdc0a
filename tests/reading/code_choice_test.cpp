/*
 * Checks how punched columns are matched to one of the shipped code tables, how a reading is
 * decoded again under another table, and how a card is sorted into text or binary. Shipped loads
 * the tables and Columns punches a text in one of them, so no scan is needed: the marks go
 * straight to ChooseCode, Recode or ClassifyCard. The tests pick tables by position, 0 for 029 and
 * 2 for 026 FORTRAN, so they depend on the order of kShippedCodes.
 */
#include "reading/code_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading/card_kind.h"
#include "reading/deck_formats.h"
#include "reading/shipped_codes.h"

namespace tessaro {
namespace {

std::vector<CodeCandidate> Shipped() {
  std::vector<CodeCandidate> codes;
  for (const ShippedCode& code : kShippedCodes) {
    const CodeTableFile file =
        ReadCodeTableFile(std::string(TESSARO_SOURCE_DIR) + "/data/" + std::string(code.file));
    // A table that fails to load is reported but still takes its place in the list, so the later
    // indices keep their meaning.
    EXPECT_TRUE(file.load) << code.file;
    codes.push_back({std::string(code.name), file.entries});
  }
  return codes;
}

// A card's 80 columns of marks for a text punched in the named code.
std::vector<std::string> Columns(const std::string& text, const CodeTableEntries& table) {
  int bad = 0;
  const auto card = CardOfText(text, table, bad);
  EXPECT_TRUE(card) << text << " column " << bad;
  std::vector<std::string> columns;
  // If the text could not be punched, a blank card takes its place: the failure is already
  // reported, and the caller still gets its columns.
  for (ColumnPunches p : card.value_or(CardPunches{})) columns.push_back(MarksOfPunches(p));
  return columns;
}

TEST(CodeChoice, VerdictsOverTheShippedCodes) {
  const std::vector<CodeCandidate> codes = Shipped();
  struct Case {
    const char* text;
    size_t punchedIn;  // index into the shipped codes
    const char* chosen;
    CodeChoice::Verdict verdict;
  };
  const Case cases[] = {
      // ":" (2-8) is in the 029 code alone: one column apart is thin.
      {"A:B", 0, "029", CodeChoice::Verdict::Thin},
      {"A:B:C:D", 0, "029", CodeChoice::Verdict::Clear},
      {"HELLO 123", 0, "029", CodeChoice::Verdict::Clear},  // every code reads it alike
      {"X = (A+B)", 2, "026-fortran", CodeChoice::Verdict::Settled},
      {"ITEM #12", 0, "029", CodeChoice::Verdict::Unsettled},  // "=" in 026 FORTRAN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CodeChoice choice = ChooseCode(codes, {Columns(c.text, codes[c.punchedIn].entries)});
    EXPECT_EQ(codes[choice.chosen].name, c.chosen);
    EXPECT_EQ(choice.verdict, c.verdict) << choice.Describe(codes);
  }
}

TEST(CodeChoice, RecodeKeepsTheHolesDoubtAndAddsTheUnknownColumns) {
  const std::vector<CodeCandidate> codes = Shipped();
  CardReading r;
  r.punched = Columns("X = (A+B)", codes[2].entries);  // 026 FORTRAN
  r.text = std::string(80, ' ');
  // Column numbers count from 1 but columnDoubt is indexed from 0, so columns 2 and 30 are entries
  // 1 and 29. Both records have to agree.
  r.holeDoubtColumns = {2, 30};
  r.columnDoubt.assign(80, ColumnDoubtReason::None);
  r.columnDoubt[1] = r.columnDoubt[29] = ColumnDoubtReason::Holes;
  Recode(r, codes[2].entries);
  EXPECT_EQ(r.text.substr(0, 9), "X = (A+B)");
  EXPECT_TRUE(r.unknownColumns.empty());
  EXPECT_EQ(r.doubtfulColumns, (std::vector<int32_t>{2, 30}));
  // The holes stay and only the table changes: 3-8 turns from "=" into "#", and a single 12 punch
  // from "+" into "&".
  Recode(r, codes[0].entries);  // 029: every pattern known, other characters
  EXPECT_EQ(r.text.substr(0, 9), "X # %A&B<");
  r.punched = Columns("X = (A+B)", codes[0].entries);  // 029 punches under 026 FORTRAN
  Recode(r, codes[2].entries);
  // Letters and blanks have the same punches in both codes, so only "=", "(", "+" and ")" in
  // columns 3, 5, 7 and 9 have no entry.
  EXPECT_EQ(r.unknownColumns, (std::vector<int32_t>{3, 5, 7, 9}));
  EXPECT_EQ(r.doubtfulColumns, (std::vector<int32_t>{2, 3, 5, 7, 9, 30}));
  // Each column's reason follows: the holes' stays, the unknown come and go.
  EXPECT_EQ(r.ColumnReason(2), ColumnDoubtReason::Holes);
  EXPECT_EQ(r.ColumnReason(3), ColumnDoubtReason::Unknown);
  EXPECT_EQ(r.ColumnReason(4), ColumnDoubtReason::None);
  KeepHoleDoubtOnly(r);
  EXPECT_EQ(r.doubtfulColumns, (std::vector<int32_t>{2, 30}));
  EXPECT_EQ(r.ColumnReason(3), ColumnDoubtReason::None);
  EXPECT_EQ(r.ColumnReason(30), ColumnDoubtReason::Holes);
}

TEST(CardKind, ColumnOneMarksAndForeignPatterns) {
  const std::vector<CodeCandidate> codes = Shipped();
  std::vector<const CodeTableEntries*> text;
  for (const CodeCandidate& c : codes) text.push_back(&c.entries);
  const std::vector<std::string> letters = Columns("HELLO WORLD", codes[0].entries);
  struct Case {
    const char* name;
    std::vector<std::pair<int, ColumnPunches>> changes;  // column (0-based), punches
    CardKind kind;
  };
  // Row 12 is the bit 0x800 and row 9 the bit 0x001, so 0x005 is 7-9 and 0x905 adds 12 and 1. The
  // last case replaces the first seven of the eleven columns of HELLO WORLD, leaving four letters.
  const Case cases[] = {
      {"text", {}, CardKind::Text},
      {"7-9 in column 1", {{0, 0x005}}, CardKind::Binary},
      {"7-9 with a word count", {{0, 0x905}}, CardKind::Binary},
      {"12-2-9 in column 1", {{0, 0x881}}, CardKind::Binary},
      {"12-2-9 later", {{5, 0x881}}, CardKind::Text},
      {"a few foreign columns", {{1, 0xFFF}, {2, 0x00F}}, CardKind::Text},
      {"mostly foreign",
       {{0, 0xFF0}, {1, 0x00F}, {2, 0x0F0}, {3, 0xF00}, {4, 0x333}, {5, 0x555}, {6, 0x0FF}},
       CardKind::Binary},
  };
  for (const Case& c : cases) {
    std::vector<std::string> columns = letters;
    for (const auto& [k, p] : c.changes) columns[static_cast<size_t>(k)] = MarksOfPunches(p);
    EXPECT_EQ(ClassifyCard(columns, text), c.kind) << c.name;
  }
  EXPECT_STREQ(CardKindName(CardKind::Binary), "binary");
}

}  // namespace
}  // namespace tessaro
