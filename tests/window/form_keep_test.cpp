// Keeping what was read in the real window: Read all cards fills the list
// beside the picture; a line chosen there shows that card; Save text and
// Save JSON write what tessaro-read writes for the same scan; Copy puts the
// chosen card's text on the clipboard; a new Open forgets the cards.
#include <QClipboard>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/read_front.h"
#include "form_fixture.h"
#include "reading/json_text.h"
#include "reading/pipeline.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::Pad72;
using test::WithoutProgramName;

constexpr double kDpi = 120.0;
const std::vector<std::string> kLines = {Pad72("FIRST CARD KEPT 1"), Pad72("SECOND CARD KEPT 22"),
                                         Pad72("THIRD CARD KEPT 333")};

std::vector<std::string> FileLines(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int32_t BlackGridDots(const Raster& picture, const std::optional<ScanCard>& card) {
  int32_t n = 0;
  if (!card) return n;
  struct {
    RealPoint GridOrigin, ColumnStep, RowStep;
  } const p{card->grid.origin, card->grid.columnStep, card->grid.rowStep};
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 12; ++j) {
      const auto x = static_cast<int32_t>(
          std::nearbyint((i * p.ColumnStep.x + p.GridOrigin.x) + j * p.RowStep.x));
      const auto y = static_cast<int32_t>(
          std::nearbyint((i * p.ColumnStep.y + p.GridOrigin.y) + j * p.RowStep.y));
      n += picture.Pixel(x, y) == kBlack ? 1 : 0;
    }
  return n;
}

class KeepTest : public FormTest {
 protected:
  void ProcessDeck() {
    OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
    form->Process1.Click();
    FinishWork();
    ASSERT_TRUE(form->ReadAll1.Enabled()) << console.Text();
  }
  // Clicks line `row` of the card list where a person would: inside the
  // list's visible part (a line is wider than the list; its middle may lie
  // beyond the list's right edge, over another widget).
  void ChooseLine(int row) {
    QListWidget* list = window->QtCardList().Widget();
    const auto point = [&] {
      const QRect rect = list->visualItemRect(list->item(row));
      return QPoint(std::min(rect.center().x(), list->viewport()->width() / 2), rect.center().y());
    };
    // The list shown a moment ago lays its lines out through the event queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->rect().contains(point()); }, 5000));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point());
  }
};

TEST_F(KeepTest, ReadAllListsTheCardsAndALineChosenShowsItsCard) {
  EXPECT_FALSE(form->ReadAll1.Enabled());
  EXPECT_FALSE(form->SaveText1.Enabled());
  EXPECT_FALSE(form->Copy1.Enabled());
  ProcessDeck();
  EXPECT_FALSE(window->CardList().Visible());

  Accelerate(Qt::Key_E, Qt::Key_R);
  ExpectStatus(kBlack, "3 cards read");
  ASSERT_TRUE(window->CardList().Visible());
  const std::vector<std::string> lines = window->CardList().Lines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(form->KeptCards.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CardReading& r = form->KeptCards[i].reading;
    char head[32];
    std::snprintf(head, sizeof head, "%4zu %6d   ", i + 1, r.card);  // place, piece, no doubt
    EXPECT_EQ(lines[i], head + kLines[i]);
    if (i > 0) {
      EXPECT_GT(r.card, form->KeptCards[i - 1].reading.card);  // piece order
    }
  }
  EXPECT_TRUE(form->SaveText1.Enabled());
  EXPECT_TRUE(form->SaveJson1.Enabled());
  // The first card is chosen: its line, and Copy copies it.
  EXPECT_EQ(window->CardList().SelectedLine(), 0);
  EXPECT_EQ(form->ChosenCard(), 0);
  EXPECT_TRUE(form->Copy1.Enabled());
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  Screenshot("read-all");

  // A line chosen: that card's grid on the drawing, its text in the status
  // line, and Copy (Ctrl+C) puts the text on the clipboard.
  ChooseLine(1);
  ExpectStatus(kBlack, kLines[1]);
  EXPECT_EQ(window->CardList().SelectedLine(), 1);
  EXPECT_EQ(BlackGridDots(window->Image().Picture(), form->ShownCard()), 960);
  ASSERT_TRUE(form->Copy1.Enabled());
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);  // as typed
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLines[1]);

  // The arrow keys move the one selection: the grid, the status and Copy follow.
  QTest::keyClick(window->QtCardList().Widget(), Qt::Key_Up);
  FinishWork();
  ExpectStatus(kBlack, kLines[0]);
  EXPECT_EQ(form->ChosenCard(), 0);
  EXPECT_EQ(BlackGridDots(window->Image().Picture(), form->ShownCard()), 960);
  form->Copy1.Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLines[0]);

  // A click read also sets what Copy copies.
  form->Select1.Click();
  const punch::PageSpec page = punch::DeckPage(kLines, kDpi);
  Press(Qt::LeftButton, test::MmToPixel(page.cards[2].centreXmm, kDpi),
        test::MmToPixel(page.cards[2].centreYmm, kDpi));
  ExpectStatus(kBlack, kLines[2]);
  form->Copy1.Click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kLines[2]);

  // A new Open forgets the cards.
  OpenFile("deck.bmp");
  EXPECT_FALSE(window->CardList().Visible());
  EXPECT_TRUE(form->KeptCards.empty());
  EXPECT_FALSE(form->SaveText1.Enabled());
  EXPECT_FALSE(form->ReadAll1.Enabled());
  EXPECT_FALSE(form->Copy1.Enabled());
}

TEST_F(KeepTest, SavedTextAndJsonAreWhatTheCommandLineReaderWrites) {
  ProcessDeck();
  form->ReadAll1.Click();
  FinishWork();

  dialogs.QueueSave("cards.txt");
  form->SaveText1.Click();
  EXPECT_EQ(FileLines("cards.txt"), kLines);
  ExpectStatus(kBlack, "3 cards saved in cards.txt");

  dialogs.QueueSave("cards.json");
  form->SaveJson1.Click();
  ReadOptions options;
  options.scans = {"deck.bmp"};
  options.json = true;
  std::ostringstream out, err;
  ReadScans(options, out, err);
  const std::vector<std::string> saved = FileLines("cards.json");
  const std::vector<std::string> read = SplitLines(out.str());
  ASSERT_EQ(saved.size(), read.size());
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(WithoutProgramName(nlohmann::json::parse(saved[i]), "tessaro"),
              WithoutProgramName(nlohmann::json::parse(read[i]), "tessaro-read"));
  }

  // A cancelled dialog writes nothing; an unwritable name is an error box.
  form->SaveText1.Click();
  EXPECT_FALSE(std::filesystem::exists("deck.txt"));
  dialogs.QueueSave("no-such-folder/cards.txt");
  form->SaveText1.Click();
  ASSERT_EQ(dialogs.ErrorBoxes().size(), 1u);
  EXPECT_NE(dialogs.ErrorBoxes()[0].find("no-such-folder/cards.txt"), std::string::npos);
  EXPECT_EQ(dialogs.SaveCaptions(),
            (std::vector<std::string>{"Save text", "Save JSON", "Save text", "Save text"}));
}

}  // namespace
}  // namespace tessaro
