// The command-line reader's report of doubt: standard output keeps the 72
// characters, standard error names the card and the reason, the status is 1,
// and JSON carries doubtful_columns, orientation and orientation_sure.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "testsupport/import_fixture.h"

namespace tessaro {
namespace {

using namespace testing;

struct ReaderRun {
  int status = 0;
  std::string out, err;
};

ReaderRun ReadWith(const std::string& path, bool json) {
  ReadOptions options;
  options.scans = {path};
  options.json = json;
  options.codeTable = CodeTablePath();
  std::ostringstream out, err;
  ReaderRun run;
  run.status = ReadScans(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string WriteCard(const TempFolder& folder, const std::string& name, const std::string& text,
                      punch::CornerCut cut) {
  punch::PageSpec page = OneCard(text, 150);
  page.cards[0].shape.cut = cut;
  const std::string path = folder.File(name);
  punch::WriteFileBytes(path, punch::PunchPage(page));
  return path;
}

TEST(DoubtReport, CardOfUnsureOrientation) {
  TempFolder folder;
  const std::string numbers = Pad72("0123456789 31415926");
  const std::string path = WriteCard(folder, "nocut.bmp", numbers, punch::CornerCut::None);

  const ReaderRun text = ReadWith(path, false);
  EXPECT_EQ(text.status, kReadIncomplete);
  ASSERT_EQ(text.out.size(), 73u);  // the 72 characters and the line end, nothing else
  // One line: file, card, reason.
  const std::string reason =
      ": orientation not sure: no clear cut corner and the code does not decide\n";
  EXPECT_EQ(text.err.rfind(path + ": card ", 0), 0u) << text.err;
  ASSERT_GE(text.err.size(), reason.size());
  EXPECT_EQ(text.err.substr(text.err.size() - reason.size()), reason) << text.err;
  EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1);

  const ReaderRun json = ReadWith(path, true);
  EXPECT_EQ(json.status, kReadIncomplete);
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["orientation_sure"], false);
  EXPECT_TRUE(j["orientation"] == "as-is" || j["orientation"] == "half-turn");
  EXPECT_TRUE(j["doubtful_columns"].is_array());
}

TEST(DoubtReport, CleanCardCarriesTheNewMembersAndNoLine) {
  TempFolder folder;
  const std::string text = Pad72("CLEAN CARD 0123456789");
  const std::string path = WriteCard(folder, "clean.bmp", text, punch::CornerCut::Standard);
  const ReaderRun json = ReadWith(path, true);
  EXPECT_EQ(json.status, kReadOk) << json.err;
  EXPECT_EQ(json.err, "");
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["text"], text);
  EXPECT_EQ(j["doubtful_columns"], nlohmann::json::array());
  EXPECT_EQ(j["orientation"], "as-is");
  EXPECT_EQ(j["orientation_sure"], true);
}

TEST(DoubtReport, CardCutOffByThePictureEdge) {
  TempFolder folder;
  const std::string text = Pad72("EDGE 0123456789");
  punch::PageSpec page = OneCard(text, 150);
  page.cards[0].centreXmm = 187.325 / 2 - 4.0;  // 4 mm past the left edge
  const std::string path = folder.File("edge.bmp");
  punch::WriteFileBytes(path, punch::PunchPage(page));

  const ReaderRun run = ReadWith(path, false);
  EXPECT_EQ(run.status, kReadIncomplete);
  EXPECT_EQ(run.out.size(), 73u);
  EXPECT_NE(run.err.find(": card 1: doubtful columns 1 2 3 "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" 71 72; the card touches the edge of the picture\n"), std::string::npos)
      << run.err;
  const nlohmann::json j = nlohmann::json::parse(ReadWith(path, true).out);
  EXPECT_EQ(j["doubtful_columns"].size(), 72u);
}

// A picture of the cards' front, read in its mirror image: the orientation
// says so. Its print shows it is a front; without print the same picture
// could be the back of a card cut on the other top corner, columns in the
// other order, and the reading says it is not sure.
TEST(DoubtReport, MirrorImageReadGivesMirrored) {
  const std::string text = Pad72("FRONT 42");
  for (const bool printed : {true, false}) {
    TempFolder folder;
    punch::PictureSpec spec;
    spec.format = punch::PictureFormat::Png;
    spec.look.grey = true;
    punch::PageSpec page = OneCard(text, 150, 0.0, true);
    page.cards[0].print.form = printed;
    const std::string path = folder.File("front.png");
    punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));
    const ReaderRun json = ReadWith(path, true);
    EXPECT_EQ(json.status, printed ? kReadOk : kReadIncomplete) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["text"], text);
    EXPECT_EQ(j["orientation"], "mirrored");
    EXPECT_EQ(j["orientation_sure"], printed) << printed;
    if (!printed) {
      EXPECT_NE(json.err.find("side not sure: read as a front, but no print shows it is one"),
                std::string::npos)
          << json.err;
    }
  }
}

// The back of a card cut on the other top corner is the shape of a front:
// read in its mirror image, its text comes out in the other column order,
// and that is never given as a sure reading.
TEST(DoubtReport, BackOfACardCutOnTheOtherCornerIsNeverSilent) {
  TempFolder folder;
  const std::string text = Pad72("      PROGRAM TURNED(INPUT)");
  punch::PageSpec page = OneCard(text, 150, 0.0);
  page.cards[0].shape.cut = punch::CornerCut::OtherTopCorner;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  const std::string path = folder.File("other-corner.png");
  punch::WriteFileBytes(path, punch::EncodePicture(punch::RenderCoverage(page), spec));
  const ReaderRun json = ReadWith(path, true);
  const nlohmann::json j = nlohmann::json::parse(json.out);
  if (j.value("text", "") != text) {
    EXPECT_EQ(json.status, kReadIncomplete) << json.err;
    EXPECT_EQ(j["orientation_sure"], false);
  }
}

}  // namespace
}  // namespace tessaro
