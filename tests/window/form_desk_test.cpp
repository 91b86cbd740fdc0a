// The desktop conventions in the real window, typed as a person types them:
// Ctrl+O, Ctrl+S (as saved last, else asked), F1 and About, Ctrl+Q; the
// caption names the file open. And the list and status after Read all: cards
// numbered 1..n, the doubtful ones marked and counted in red.
#include <QListWidget>
#include <fstream>

#include "form_fixture.h"

namespace tessaro {
namespace {

using test::DropCharacterFromTable;
using test::FileText;
using test::FormTest;
using test::Pad72;

constexpr double kDpi = 120.0;

class DeskTest : public FormTest {
 protected:
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window->Widget(), key, modifiers);
    FinishWork();
  }
  void ReadAll(const std::vector<std::string>& lines) {
    dialogs.Open().QueueConfirm(WritePage("deck.bmp", punch::DeckPage(lines, kDpi)));
    Type(Qt::Key_O);
    form->Process1.Click();
    FinishWork();
    form->ReadAll1.Click();
    FinishWork();
  }
};

TEST_F(DeskTest, KeysOpenSaveHelpAndQuit) {
  const std::vector<std::string> lines = {Pad72("SAVE ME"), Pad72("AND ME")};
  EXPECT_FALSE(form->Save1.Enabled());
  ReadAll(lines);
  EXPECT_EQ(dialogs.Open().ExecuteCount(), 1);
  EXPECT_EQ(CaptionName(), "deck.bmp - Tessaro");
  ASSERT_EQ(form->KeptCards.size(), 2u);
  ASSERT_TRUE(form->Save1.Enabled());

  // Nothing saved yet: Ctrl+S asks as Save text does.
  dialogs.QueueSave("deck.txt");
  Type(Qt::Key_S);
  EXPECT_EQ(dialogs.SaveCaptions(), std::vector<std::string>{"Save text"});
  EXPECT_EQ(FileText("deck.txt"), lines[0] + "\n" + lines[1] + "\n");

  // Saved as JSON: Ctrl+S writes JSON there again without asking.
  dialogs.QueueSave("deck.json");
  form->SaveJson1.Click();
  const std::string json = FileText("deck.json");
  std::ofstream("deck.json") << "stale";
  Type(Qt::Key_S);
  EXPECT_EQ(dialogs.SaveCaptions().size(), 2u);
  EXPECT_EQ(FileText("deck.json"), json);
  ExpectStatus(kBlack, "2 cards saved in deck.json");

  Type(Qt::Key_F1, Qt::NoModifier);
  form->About1.Click();
  ASSERT_EQ(dialogs.MessageBoxes().size(), 2u);
  EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Help");
  EXPECT_NE(dialogs.MessageBoxes()[0].text.find("Ctrl+S"), std::string::npos);
  EXPECT_EQ(dialogs.MessageBoxes()[1].caption, "About");
  EXPECT_EQ(dialogs.MessageBoxes()[1].text.rfind(std::string("Tessaro ") + TESSARO_VERSION, 0),
            0u);

  Type(Qt::Key_Q);
  EXPECT_FALSE(window->Widget()->isVisible());
}


TEST_F(DeskTest, ReadAllNumbersTheCardsAndMarksAndCountsTheDoubtful) {
  DropCharacterFromTable('X');
  ReadAll({Pad72("CLEAN CARD"), Pad72("X MARKS THE SPOT"), Pad72("EXTRA")});
  ExpectStatus(kRed, "3 cards read, 2 with doubtful columns");
  const std::vector<std::string> lines = window->CardList().Lines();
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    const CardReading& r = form->KeptCards[i].reading;
    char head[32];
    std::snprintf(head, sizeof head, "%4zu %6d %c ", i + 1, r.card, i == 0 ? ' ' : '?');
    EXPECT_EQ(lines[i].substr(0, 14), head);
  }
  EXPECT_EQ(lines[1].substr(14, 72), Pad72("? MARKS THE SPOT"));
  EXPECT_NE(lines[1].find("column 1"), std::string::npos);
  // The list shows a whole card line of 80 characters beside its marks.
  QListWidget* list = window->QtCardList().Widget();
  EXPECT_GE(list->viewport()->width(),
            list->fontMetrics().horizontalAdvance(QString(14 + 80, 'M')));
  Screenshot("doubtful-list");
}

}  // namespace
}  // namespace tessaro
