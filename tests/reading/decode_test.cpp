/*
 * Checks how a list of hole cells becomes the text of a card, with no scan or picture involved.
 * The fixture gathers cells by card column and row and passes them to DecodeCells along with the
 * name of the shipped code table; the tests then look at the text, the unknown columns and the
 * console lines. Holes have to be punched before Decode, which hands over the cells gathered so
 * far.
 */
#include <gtest/gtest.h>

#include <string>

#include "pipeline_fixture.h"

namespace tessaro {
namespace {

using testing::PipelineRig;

// Decodes with the shipped code table (rows 12, 11, 0, 1, ..., 9).
class DecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.pipeline.SetCodeTableName(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex");
  }
  // Punches card column `column` (1..80) in card row `row` (12, 11, 0..9).
  void Punch(int column, int row) {
    // Lines count from the top (12 is 1, 11 is 2, 0 is 3, 9 is 12), but the grid counts the other
    // way on both axes: column 1, row 12 becomes cell (80, 12).
    const int line = row == 12 ? 1 : row == 11 ? 2 : row + 3;  // row line 1..12
    cells.push_back(IntPoint{81 - column, 13 - line});
  }
  CardReading Decode() {
    CardReading r;
    rig.pipeline.DecodeCells(cells, r);
    return r;
  }
  PipelineRig rig;
  punten cells{IntPoint{0, 0}};  // the holes' cells (grid column, row) from index 1
};

TEST_F(DecodeTest, BlankCardIsSeventyTwoSpacesAllKnown) {
  CardReading r = Decode();
  EXPECT_EQ(r.outcome, CardReading::Outcome::Decoded);
  EXPECT_EQ(r.text, std::string(72, ' '));
  EXPECT_TRUE(r.unknownColumns.empty());
  const auto& lines = rig.console.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Rendering of PunchCard (1-72):");
  EXPECT_EQ(lines[1], std::string(72, '-'));
  EXPECT_EQ(lines[2], std::string(72, ' '));
  EXPECT_EQ(lines[3], std::string(72, '-'));
}

TEST_F(DecodeTest, ColumnsRunRightToLeftAndRowsTopDown) {
  Punch(1, 12);  // grid column 80, grid row 12 -> & (12)
  Punch(2, 1);   // 1
  Punch(3, 12);  // A = 12-1
  Punch(3, 1);
  Punch(4, 0);  // / = 0-1
  Punch(4, 1);
  Punch(72, 9);  // 9
  Punch(73, 5);  // columns 73..80 are not decoded
  Punch(80, 12);
  CardReading r = Decode();
  std::string expected(72, ' ');
  expected[0] = '&';
  expected[1] = '1';
  expected[2] = 'A';
  expected[3] = '/';
  expected[71] = '9';
  EXPECT_EQ(r.text, expected);
  EXPECT_TRUE(r.unknownColumns.empty());
}

TEST_F(DecodeTest, UnknownPatternIsQuestionMarkAndAnUnknownColumn) {
  Punch(5, 1);
  Punch(5, 2);  // 1-2 is no character
  CardReading r = Decode();
  // The text counts from 0 and the unknown columns from 1, so card column 5 is text[4] but is
  // listed as 5.
  EXPECT_EQ(r.text[4], '?');
  EXPECT_EQ(r.unknownColumns, std::vector<int32_t>{5});
  EXPECT_EQ(rig.console.Lines().back(), "? = unknown");
}

TEST_F(DecodeTest, HoleWithoutCellIsPassedOverWithOneLine) {
  // Cell (0, 0) means a hole in no cell; the hole after it, at index 2, must still be decoded.
  cells.push_back(IntPoint{0, 0});
  Punch(1, 1);
  CardReading r = Decode();
  EXPECT_EQ(r.text[0], '1');
  EXPECT_EQ(rig.console.Lines().front(), "Hole 1 lies in no grid cell: passed over");
}

TEST_F(DecodeTest, TwoHolesInOneCellLeaveOneMark) {
  Punch(10, 3);
  Punch(10, 3);
  EXPECT_EQ(Decode().text[9], '3');
}

TEST_F(DecodeTest, MissingTableStopsBeforeAnyConsoleLine) {
  rig.pipeline.SetCodeTableName("/nonexistent/ibmkaart.tex");
  CardReading r = Decode();
  EXPECT_EQ(r.outcome, CardReading::Outcome::CodeTableFailed);
  EXPECT_EQ(r.codeTable.outcome, CodeTableLoad::Outcome::Missing);
  EXPECT_EQ(r.codeTable.file, "/nonexistent/ibmkaart.tex");
  EXPECT_TRUE(rig.console.Lines().empty());
}

}  // namespace
}  // namespace tessaro
