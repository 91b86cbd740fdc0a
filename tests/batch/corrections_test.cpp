// Corrections saved beside a picture, end to end: a card is rendered, read,
// corrected in a corrections file as the window saves it, and read again by
// the command-line reader, which lays the corrections over its reading.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "batch_fixture.h"
#include "reading/corrections.h"
#include "testsupport/altered_table.h"

namespace tessaro::testing {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The code table without the character (see testsupport/altered_table.h).
std::string TableWithout(const TempFolder& folder, char missing) {
  const std::string path = folder.File("table.tex");
  WriteText(path, tessaro::testing::TableWithout(ReadText(CodeTablePath()), missing));
  return path;
}

nlohmann::json OneJson(const BatchRun& run) {
  EXPECT_EQ(run.lines.size(), 1u) << run.out << run.err;
  return run.lines.empty() ? nlohmann::json() : nlohmann::json::parse(run.lines[0]);
}

ReadOptions JsonOptions(const std::string& scan) {
  ReadOptions o;
  o.scans = {scan};
  o.json = true;
  o.jobs = 1;
  return o;
}

// The corrections file of the card read in `first`, with the columns given
// as (column, character, punches).
PictureCorrections CorrectionsOf(const nlohmann::json& first,
                                 const std::vector<ColumnCorrection>& columns) {
  CardCorrections card;
  card.card = first["card"];
  card.centroid = {first["centroid"][0], first["centroid"][1]};
  card.columns = columns;
  return {{card}};
}

const std::string kText = Pad72("HELLO WORLD 123");
// Punches of 'J' (11-1) and of '7'.
const std::string kJ = " O O        ";
const std::string k7 = "         O  ";

TEST(Corrections, SavedCorrectionsAreAppliedAndSaid) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "card.bmp", kText);
  const BatchRun before = RunReader(JsonOptions(scan));
  ASSERT_EQ(before.status, kReadOk) << before.err;
  const nlohmann::json first = OneJson(before);
  ASSERT_EQ(first["text"], kText);
  EXPECT_FALSE(first.contains("read_text"));

  SaveCorrections(CorrectionsFileFor(scan),
                  CorrectionsOf(first, {{1, "H", "J", kJ}, {13, "1", "7", k7}}));
  const BatchRun after = RunReader(JsonOptions(scan));
  EXPECT_EQ(after.status, kReadOk) << after.err;
  const nlohmann::json j = OneJson(after);
  std::string corrected = kText;
  corrected[0] = 'J';
  corrected[12] = '7';
  EXPECT_EQ(j["text"], corrected);
  EXPECT_EQ(j["read_text"], kText);
  EXPECT_EQ(j["corrections"], nlohmann::json::parse(R"([{"column":1,"read":"H","corrected":"J"},
                                                        {"column":13,"read":"1","corrected":"7"}])"));
  EXPECT_NE(after.err.find("card.bmp: card " + std::to_string(first["card"].get<int>()) +
                           ": corrected from " + CorrectionsFileFor(scan) + " in column(s) 1, 13"),
            std::string::npos)
      << after.err;

  // The plain text and the card picture take the corrections too.
  ReadOptions ascii = JsonOptions(scan);
  ascii.json = false;
  ascii.ascii = true;
  const BatchRun picture = RunReader(ascii);
  EXPECT_EQ(picture.lines.at(0), corrected) << picture.out;

  ReadOptions ignore = JsonOptions(scan);
  ignore.corrections = false;
  const BatchRun ignored = RunReader(ignore);
  EXPECT_EQ(ignored.out, before.out);
  EXPECT_EQ(ignored.err, "");
}

TEST(Corrections, ACorrectedUnknownColumnIsNoLongerDoubtful) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "card.bmp", Pad72("AXB"));
  ReadOptions options = JsonOptions(scan);
  options.codeTable = TableWithout(folder, 'X');
  const BatchRun before = RunReader(options);
  EXPECT_EQ(before.status, kReadIncomplete);
  const nlohmann::json first = OneJson(before);
  ASSERT_EQ(first["text"], Pad72("A?B"));
  ASSERT_EQ(first["unknown_columns"], nlohmann::json::array({2}));

  // 'X' is 0-7; the table used has no character for it, so the window saves "?".
  const std::string x = "  O      O  ";
  SaveCorrections(CorrectionsFileFor(scan), CorrectionsOf(first, {{2, "?", "X", x}}));
  const BatchRun after = RunReader(options);
  EXPECT_EQ(after.status, kReadOk) << after.err;
  const nlohmann::json j = OneJson(after);
  EXPECT_EQ(j["text"], Pad72("AXB"));
  EXPECT_EQ(j["unknown_columns"], nlohmann::json::array());
  EXPECT_EQ(j["doubtful_columns"], nlohmann::json::array());
  EXPECT_EQ(after.err.find("unknown"), std::string::npos) << after.err;
}

// A corrections file that cannot be applied leaves the reading as read, said
// on standard error with status 1: the text printed is never taken for the
// corrected one.
TEST(Corrections, AFileThatCannotBeAppliedIsReportedNotIgnored) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "card.bmp", kText);
  const std::string sidecar = CorrectionsFileFor(scan);
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"version\": 1, \"cards\": [", "not a valid corrections file: not JSON"},
      {"column out of range",
       R"({"version":1,"cards":[{"page":1,"card":1,"centroid":[0,0],"columns":[{"column":81,"read":"A","corrected":"B","punches":"            "}]}]})",
       "\"column\" out of range"},
      {"no card there",
       R"({"version":1,"cards":[{"page":1,"card":7,"centroid":[1,1],"columns":[{"column":1,"read":"A","corrected":"B","punches":"O        O  "}]}]})",
       "the corrections of card 7 (page 1) match no card read; not applied"},
  };
  for (const Case& c : cases) {
    WriteText(sidecar, c.text);
    ReadOptions options = JsonOptions(scan);
    options.json = false;
    const BatchRun run = RunReader(options);
    EXPECT_EQ(run.status, kReadIncomplete) << c.name << run.err;
    EXPECT_EQ(run.out, kText + "\n") << c.name;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
  }
}

// The program itself: the file is found beside the picture, and
// --no-corrections leaves it aside.
TEST(Corrections, TheReaderProgramAppliesThemUnlessTold) {
  TempFolder folder;
  const std::string scan = WriteCard(folder, "card.bmp", kText);
  const nlohmann::json first = OneJson(RunReader(JsonOptions(scan)));
  SaveCorrections(CorrectionsFileFor(scan), CorrectionsOf(first, {{3, "L", "7", k7}}));
  auto run = [&](const std::string& arguments) {
    const std::string out = folder.File("out.txt"), err = folder.File("err.txt");
    const int raw = std::system((std::string(TESSARO_BINARY_DIR) + "/bin/tessaro-read " +
                                 arguments + " " + scan + " >" + out + " 2>" + err)
                                    .c_str());
    return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out) + ReadText(err));
  };
  std::string corrected = kText;
  corrected[2] = '7';
  const auto [status, said] = run("");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(said.substr(0, 73), corrected + "\n");
  EXPECT_NE(said.find("corrected from"), std::string::npos) << said;
  const auto [plainStatus, plain] = run("--no-corrections");
  EXPECT_EQ(plainStatus, 0);
  EXPECT_EQ(plain, kText + "\n");
}

}  // namespace
}  // namespace tessaro::testing
