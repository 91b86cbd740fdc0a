/*
 * Checks the loading of a code table from a text file through the pipeline. MakeTable builds a
 * valid 25-line table in memory; each test changes some of its lines, joins them, writes them to
 * the fixture's file and loads that. Three kinds of failure are kept apart: a missing file and a
 * damaged one come back as outcomes of CodeTableLoad, while something that is not a regular file
 * throws IoError. The pipeline holds the loaded table between calls, so several tests load a good
 * one first and compare.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "pipeline_fixture.h"
#include "reading/messages.h"

namespace tessaro {
namespace {

using testing::PipelineRig;
using testing::ScratchDir;
using testing::WriteText;

// A table of 62 entries: entry k decodes to character chars[k-1]; its row
// marks come from rows[q][k-1].
struct TableLines {
  // The index is the line number less one: 0 to 10 are headings, 11 the characters, 12 the ruler,
  // and 13 to 24 the twelve row lines.
  std::vector<std::string> lines;  // 25 lines
};

TableLines MakeTable() {
  TableLines t;
  for (int i = 1; i <= 11; ++i) t.lines.push_back("heading line " + std::to_string(i));
  // Four characters of label come first, so entry k stands at position k + 3 and the line needs at
  // least 4 + 62 = 66 characters.
  std::string chars = "chr ";
  for (int k = 0; k < 62; ++k) chars.push_back(static_cast<char>('!' + k));
  t.lines.push_back(chars + "  trailing text");
  t.lines.push_back("ruler");
  for (int q = 1; q <= 12; ++q) {
    std::string row = "r" + std::to_string(q) + (q < 10 ? "  " : " ");
    // Entry k is punched in row line q when bit q-1 of k is set (k < 62 < 4096).
    for (int k = 1; k <= 62; ++k) row.push_back(((k >> ((q - 1) % 6)) & 1) && q <= 6 ? 'O' : ' ');
    t.lines.push_back(row);
  }
  return t;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

class CodeTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so tests do not meet each other's files. The name is
    // set before the file exists; each test writes the file, or puts something else there, before
    // it loads.
    dir = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    file = (dir / "ibmkaart.tex").string();
    rig.pipeline.SetCodeTableName(file);
  }
  std::string Damaged() const {
    return "Errors in  \"" + file + "\"  with supposed punchcard specifications";
  }
  std::filesystem::path dir;
  std::string file;
  PipelineRig rig;
};

TEST_F(CodeTableTest, LoadsEntriesFromCharacterAndRowLines) {
  TableLines t = MakeTable();
  WriteText(file, Join(t.lines, "\n") + "line 26 is never read\n");
  const CodeTableLoad load = rig.pipeline.LoadCodeTable();
  ASSERT_TRUE(load);
  EXPECT_EQ(load.file, file);
  EXPECT_EQ(CodeTableMessage(load), "");
  EXPECT_EQ(rig.pipeline.GetCodeTable()[0], "?");
  for (int k = 1; k <= 62; ++k) {
    std::string expected(1, static_cast<char>('!' + k - 1));
    // An entry is its character followed by twelve marks. Entry 3 is "#", then "OO" and ten
    // blanks.
    for (int q = 1; q <= 12; ++q) expected.push_back(t.lines[12 + q][k + 3]);
    EXPECT_EQ(rig.pipeline.GetCodeTable()[k], expected) << "entry " << k;
  }
  // Loading itself prints nothing; the wording comes from CodeTableMessage, which is empty after
  // success.
  EXPECT_TRUE(rig.console.Lines().empty());
}

TEST_F(CodeTableTest, CrLfLoadsLikeLf) {
  TableLines t = MakeTable();
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  // A copy is needed here, since the second load replaces the pipeline's table.
  auto lf = rig.pipeline.GetCodeTable();
  WriteText(file, Join(t.lines, "\r\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  EXPECT_EQ(rig.pipeline.GetCodeTable(), lf);
}

TEST_F(CodeTableTest, ShortRowLineCountsMissingPositionsAsUnpunched) {
  TableLines t = MakeTable();
  t.lines[13] = "r1  O";  // only entry 1 punched in row line 1, trailing blanks stripped
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  EXPECT_EQ(rig.pipeline.GetCodeTable()[1][1], 'O');
  for (int k = 2; k <= 62; ++k) EXPECT_EQ(rig.pipeline.GetCodeTable()[k][1], ' ') << k;
}

TEST_F(CodeTableTest, EditedFileIsReadAgain) {
  TableLines t = MakeTable();
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  // Position 4 of the character line belongs to entry 1. The file name stays the same, so a table
  // kept by name would still show "!".
  t.lines[11][4] = 'Z';
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  EXPECT_EQ(rig.pipeline.GetCodeTable()[1][0], 'Z');
}

TEST_F(CodeTableTest, MissingFileLeavesTableAndSaysSo) {
  TableLines t = MakeTable();
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  const CodeTableEntries loaded = rig.pipeline.GetCodeTable();
  // Makes sure a real table is in place; otherwise the comparison after the failed load could hold
  // between two empty ones.
  ASSERT_EQ(loaded[1][0], '!');
  std::filesystem::remove(file);
  const CodeTableLoad load = rig.pipeline.LoadCodeTable();
  EXPECT_FALSE(load);
  EXPECT_EQ(load.outcome, CodeTableLoad::Outcome::Missing);
  EXPECT_EQ(CodeTableMessage(load),
            "TextFile  \"" + file + "\"  with punchcard specifications: missing");
  EXPECT_EQ(rig.pipeline.GetCodeTable(), loaded);
  EXPECT_TRUE(rig.console.Lines().empty());
}

TEST_F(CodeTableTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  TableLines t = MakeTable();
  std::vector<std::string> twenty(t.lines.begin(), t.lines.begin() + 20);
  std::vector<std::string> shortChars = t.lines;
  shortChars[11].resize(40);
  std::vector<std::string> emptyRow = t.lines;
  emptyRow[18] = "";
  std::vector<std::string> huge = t.lines;
  // The long line is a heading, whose text plays no part in the entries, yet the file is refused.
  huge[3] = std::string(1 << 20, 'x');
  std::string binary(3000000, '\0');
  // A UTF-8 character in the character line would shift the later entries.
  std::vector<std::string> utf8Char = t.lines;
  utf8Char[11].replace(10, 1, "\xc3\xa9");
  std::vector<std::string> otherMark = t.lines;
  otherMark[15][20] = 'X';
  const Case cases[] = {
      {"twenty lines", Join(twenty, "\n")},
      {"character line shorter than 66", Join(shortChars, "\n")},
      {"empty row line", Join(emptyRow, "\n")},
      {"a line of a megabyte", Join(huge, "\n")},
      {"binary without line ends", binary},
      {"empty file", ""},
      {"a two-byte UTF-8 character in the character line", Join(utf8Char, "\n")},
      {"a row line with a mark other than O and blank", Join(otherMark, "\n")},
  };
  for (const Case& c : cases) {
    WriteText(file, c.text);
    const CodeTableLoad load = rig.pipeline.LoadCodeTable();
    EXPECT_FALSE(load) << c.what;
    EXPECT_EQ(load.outcome, CodeTableLoad::Outcome::Damaged) << c.what;
    EXPECT_EQ(CodeTableMessage(load), Damaged()) << c.what;
  }
}

TEST_F(CodeTableTest, OneByteCharactersOfACodePageAreEntries) {
  TableLines t = MakeTable();
  t.lines[11][4] = '\xe9';  // Latin-1 e acute
  WriteText(file, Join(t.lines, "\n"));
  ASSERT_TRUE(rig.pipeline.LoadCodeTable());
  EXPECT_EQ(rig.pipeline.GetCodeTable()[1][0], '\xe9');
  // The next entry still has its own character, so the byte above 127 took up just one position.
  EXPECT_EQ(rig.pipeline.GetCodeTable()[2][0], '"');
}

TEST_F(CodeTableTest, APipeInPlaceOfTheFileIsNeverOpened) {
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a loader
  // that simply opened the path would hang the test here.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_THROW(rig.pipeline.LoadCodeTable(), IoError);  // and does not wait for a writer
}

TEST_F(CodeTableTest, DirectoryInPlaceOfTheFileIsAnInputOutputError) {
  std::filesystem::create_directory(file);
  // A directory exists, so it must not pass for a missing file: the load throws instead of
  // returning an outcome.
  EXPECT_THROW(rig.pipeline.LoadCodeTable(), IoError);
}

}  // namespace
}  // namespace tessaro
