// Correcting in the real window, typed as a person types: F3 to the doubtful
// column, a character typed sets it, Ctrl+G and a number go to a column,
// Delete blanks one, Ctrl+Z and Ctrl+Y undo and redo; Save text writes the
// corrected cards and the corrections beside the picture, which the window
// shows again when the picture is read again and tessaro-read applies.
#include <QListWidget>
#include <fstream>
#include <sstream>

#include "cli/read_front.h"
#include "form_fixture.h"

namespace tessaro {
namespace {

using test::DropCharacterFromTable;
using test::FileText;
using test::FormTest;
using test::Pad72;

constexpr double kDpi = 120.0;

class CorrectTest : public FormTest {
 protected:
  // Keys go where the person's keys go: to the widget with the focus.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window->Widget();
    QTest::keyClick(target, key, modifiers);
    FinishWork();
  }
  void ReadDeck() {
    OpenFile(WritePage("deck.bmp", punch::DeckPage(kDeck, kDpi)));
    form->Process1.Click();
    FinishWork();
    form->ReadAll1.Click();
    FinishWork();
    ASSERT_EQ(form->KeptCards.size(), 2u) << console.Text();
  }
  const std::vector<std::string> kDeck = {Pad72("FIRST 123"), Pad72("SECOND X")};
};

TEST_F(CorrectTest, ColumnsCorrectedByKeysAreSavedAndShownAgain) {
  DropCharacterFromTable('X');
  ReadDeck();
  ExpectStatus(kRed, "2 cards read, 1 with doubtful columns");
  EXPECT_FALSE(form->Undo1.Enabled());

  // F3: the first doubtful column, on the second card.
  window->QtCardList().Widget()->setFocus();
  Key(Qt::Key_F3);
  EXPECT_EQ(form->ChosenCard(), 1);
  EXPECT_EQ(form->CursorColumn(), 8);
  ExpectStatus(kRed, "Card 2, column 8: \"?\" doubtful");

  // Typed: the column takes the character (lower case counts as the card's
  // capital), the cursor moves on. '[' is not in the code table.
  Key(Qt::Key_BracketLeft);
  ExpectStatus(kRed, "\"[\" is not in the code table");
  EXPECT_EQ(form->CursorColumn(), 8);
  Key(Qt::Key_Y);
  EXPECT_EQ(form->CursorColumn(), 9);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72("SECOND Y"));
  EXPECT_TRUE(form->KeptCards[1].reading.doubtfulColumns.empty());
  EXPECT_EQ(window->CardList().Lines()[1].substr(12, 2), "* ");
  Key(Qt::Key_Left);
  ExpectStatus(kBlack, "Card 2, column 8: \"Y\" corrected, read \"?\"");

  // Ctrl+G 3 Enter, then '7'; Home and Delete blank column 1.
  Key(Qt::Key_G, Qt::ControlModifier);
  ExpectStatus(kBlack, "Go to column: ");
  Key(Qt::Key_3);
  Key(Qt::Key_Return);
  EXPECT_EQ(form->CursorColumn(), 3);
  Key(Qt::Key_7);
  Key(Qt::Key_Home);
  Key(Qt::Key_Delete);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72(" E7OND Y"));
  Screenshot("correction");

  // Undo and redo, one correction at a time.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72("SE7OND Y"));
  EXPECT_EQ(form->CursorColumn(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72("SECOND Y"));
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72("SE7OND Y"));
  EXPECT_TRUE(form->Redo1.Enabled());

  // Save text: the corrected cards, and the corrections beside the picture.
  dialogs.QueueSave("deck.txt");
  form->SaveText1.Click();
  EXPECT_EQ(FileText("deck.txt"), kDeck[0] + "\n" + Pad72("SE7OND Y") + "\n");
  ASSERT_TRUE(std::filesystem::exists("deck.bmp.tessaro.json"));

  // Read again: the corrections are there, marked.
  OpenFile("deck.bmp");
  EXPECT_TRUE(form->KeptCards.empty());
  form->Process1.Click();
  FinishWork();
  form->ReadAll1.Click();
  FinishWork();
  ASSERT_EQ(form->KeptCards.size(), 2u);
  EXPECT_EQ(form->KeptCards[1].reading.text, Pad72("SE7OND Y"));
  EXPECT_EQ(form->Edits()[1].asRead.text, Pad72("SECOND ?"));
  ExpectStatus(kBlack, "2 cards read");
  EXPECT_EQ(window->CardList().Lines()[1].substr(12, 2), "* ");

  // The command-line reader applies them too.
  ReadOptions options;
  options.scans = {"deck.bmp"};
  options.codeTable = "ibmkaart.tex";
  std::ostringstream out, err;
  EXPECT_EQ(ReadScans(options, out, err), kReadOk) << err.str();
  EXPECT_EQ(out.str(), kDeck[0] + "\n" + Pad72("SE7OND Y") + "\n");
  EXPECT_NE(err.str().find("corrected from deck.bmp.tessaro.json in column(s) 3, 8"),
            std::string::npos)
      << err.str();
}

TEST_F(CorrectTest, PunchViewTogglesCellsIntoPatternsNoCharacterHas) {
  ReadDeck();
  window->QtCardList().Widget()->setFocus();
  Key(Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(form->PunchView());
  ExpectStatus(kBlack, "Card 1, column 1: \"F\", punches 12 6");

  // Row 7 added: 12-6-7 is no character's; the cursor stays on the column.
  Key(Qt::Key_7);
  EXPECT_EQ(form->CursorColumn(), 1);
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("?IRST 123"));
  ExpectStatus(kBlack, "Card 1, column 1: \"?\" corrected, read \"F\", punches 12 6 7");
  // Row 6 cleared: 12-7 is G. Keys that name no row are left to the window.
  Key(Qt::Key_6);
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("GIRST 123"));
  Key(Qt::Key_Q);
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("GIRST 123"));
  // Back to the punches read: no correction left.
  Key(Qt::Key_6);
  Key(Qt::Key_7);
  EXPECT_TRUE(form->Edits()[0].corrections.empty());
  EXPECT_EQ(form->KeptCards[0].reading.text, kDeck[0]);

  // Row 12 ('&') cleared on column 2 (I is 12-9): 9 alone, saved with its punches.
  Key(Qt::Key_Right);
  Key(Qt::Key_Ampersand);
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("F9RST 123"));
  Key(Qt::Key_Minus);  // 11-9 is R
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("FRRST 123"));
  Key(Qt::Key_0);      // 11-0-9: none
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("F?RST 123"));
  dialogs.QueueSave("deck.txt");
  form->SaveText1.Click();
  const std::optional<PictureCorrections> saved = LoadCorrections("deck.bmp.tessaro.json");
  ASSERT_TRUE(saved && saved->cards.size() == 1 && saved->cards[0].columns.size() == 1);
  EXPECT_EQ(saved->cards[0].columns[0].punches, " OO        O");
  EXPECT_EQ(saved->cards[0].columns[0].corrected, "?");

  // Ctrl+P again: typed characters set columns as before.
  Key(Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(form->PunchView());
  Key(Qt::Key_A);
  EXPECT_EQ(form->KeptCards[0].reading.text, Pad72("FARST 123"));
  EXPECT_EQ(form->CursorColumn(), 3);
}

TEST_F(CorrectTest, ADamagedCorrectionsFileIsSaidAndLeftAlone) {
  std::ofstream("deck.bmp.tessaro.json") << "{\"version\": 1, \"cards\": ";
  ReadDeck();
  ExpectStatus(kRed, "deck.bmp.tessaro.json: not a valid corrections file: not JSON");
  EXPECT_EQ(form->KeptCards[1].reading.text, kDeck[1]);
  dialogs.QueueSave("deck.txt");
  form->SaveText1.Click();
  EXPECT_EQ(FileText("deck.bmp.tessaro.json"), "{\"version\": 1, \"cards\": ");
}

}  // namespace
}  // namespace tessaro
