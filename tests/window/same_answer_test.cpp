// The window and tessaro-read give the same answer: the archival cards and
// a table of renders (a back, a printed front, a half turn, a front without
// print, two cards, a card cut off by the picture's edge) read through the
// command-line reader's path and through the real window (Open, Process,
// Read all cards, Save JSON) give identical JSON objects, card for card.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/read_front.h"
#include "form_fixture.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::Pad72;
using test::WithoutProgramName;

std::vector<nlohmann::json> JsonLines(std::istream& in) {
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(in, line);) objects.push_back(nlohmann::json::parse(line));
  return objects;
}

class SameAnswerTest : public FormTest {
 protected:
  // The objects `tessaro-read --json FILE` writes.
  std::vector<nlohmann::json> CommandLineObjects(const std::string& file) {
    ReadOptions options;
    options.scans = {file};
    options.json = true;
    std::ostringstream out, err;
    ReadScans(options, out, err);
    std::istringstream in(out.str());
    return JsonLines(in);
  }

  // The objects the window's Save JSON writes after Open, Process and Read all.
  std::vector<nlohmann::json> WindowObjects(const std::string& file) {
    OpenFile(file);
    form->Process1.Click();
    FinishWork();
    EXPECT_TRUE(form->ReadAll1.Enabled()) << form->Edit1.Text();
    form->ReadAll1.Click();
    FinishWork();
    dialogs.QueueSave("window.json");
    form->SaveJson1.Click();
    std::ifstream in("window.json");
    return JsonLines(in);
  }

  void ExpectSameAnswer(const std::string& file) {
    const std::vector<nlohmann::json> read = CommandLineObjects(file);
    const std::vector<nlohmann::json> shown = WindowObjects(file);
    ASSERT_FALSE(read.empty());
    ASSERT_EQ(shown.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(WithoutProgramName(shown[i], "tessaro"), WithoutProgramName(read[i], "tessaro-read"))
          << "card " << i;
    }
  }
};

TEST_F(SameAnswerTest, ArchivalCards) {
  const std::string folder = std::string(TESSARO_SOURCE_DIR) + "/tests/data/real-cards/";
  std::ifstream list(folder + "cards.json");
  const nlohmann::json cards = nlohmann::json::parse(list);
  ASSERT_FALSE(cards.empty());
  for (const nlohmann::json& card : cards) {
    const std::string file = folder + card.at("file").get<std::string>();
    SCOPED_TRACE(file);
    ExpectSameAnswer(file);
  }
}

struct Render {
  const char* name;
  std::vector<std::string> lines;
  double turn = 0.0;
  bool front = false;
  bool printed = false;
  double centreXmm = 0.0;  // the first card's centre; 0: where the deck puts it
  punch::PictureFormat format = punch::PictureFormat::Png;
};

TEST_F(SameAnswerTest, Renders) {
  constexpr double kDpi = 150.0;
  const std::string one = Pad72("SAME ANSWER 0123456789 (A+B)*C");
  const Render renders[] = {
      {"back", {one}, 0.0, false, false, 0.0, punch::PictureFormat::Bmp},
      {"printed-front", {one}, 0.0, true, true},
      {"half-turn", {one}, 180.0, false, false, 0.0, punch::PictureFormat::Bmp},
      {"front-without-print", {one}, 0.0, true, false},
      {"two-cards", {one, Pad72("SECOND CARD 42")}},
      {"cut-off", {one}, 0.0, false, false, 187.325 / 2 - 4.0},  // 4 mm past the left edge
  };
  for (const Render& r : renders) {
    SCOPED_TRACE(r.name);
    punch::PageSpec page = punch::DeckPage(r.lines, kDpi);
    for (punch::CardSpec& card : page.cards) {
      card.rotationDeg = r.turn;
      card.front = r.front;
      card.print.form = card.print.interpretation = r.printed;
    }
    if (r.centreXmm > 0) page.cards[0].centreXmm = r.centreXmm;
    std::string file = std::string(r.name);
    if (r.format == punch::PictureFormat::Bmp) {
      file += ".bmp";
      punch::WriteFileBytes(file, punch::PunchPage(page));
    } else {
      file += ".png";
      punch::PictureSpec spec;
      spec.format = r.format;
      spec.look.grey = true;
      punch::WriteFileBytes(file, punch::EncodePicture(punch::RenderCoverage(page), spec));
    }
    ExpectSameAnswer(file);
  }
}

}  // namespace
}  // namespace tessaro
