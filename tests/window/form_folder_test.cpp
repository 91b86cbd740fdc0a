// A folder in the real window: Open folder lists its pictures as
// tessaro-read does, Page Down and Page Up go through them, Read all pictures
// lists every card of the folder with its picture, and Save text, Save JSON
// and Copy all write the whole deck with each picture's corrections, which
// tessaro-read then applies to the same folder.
#include <QClipboard>
#include <atomic>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/read_front.h"
#include "form_fixture.h"

namespace tessaro {
namespace {

using test::FileText;
using test::FormTest;
using test::Pad72;

constexpr double kDpi = 120.0;
const std::vector<std::string> kFirst = {Pad72("FOLDER A ONE"), Pad72("FOLDER A TWO")};
const std::vector<std::string> kSecond = {Pad72("FOLDER B ONLY")};

class FolderTest : public FormTest {
 protected:
  // scans/: a.bmp with two cards, b.bmp with one, and a file that is no picture.
  void WriteFolder() {
    std::filesystem::create_directory("scans");
    WritePage("scans/b.bmp", punch::DeckPage(kSecond, kDpi));
    WritePage("scans/a.bmp", punch::DeckPage(kFirst, kDpi));
    std::ofstream("scans/notes.txt") << "not a picture\n";
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window->Widget();
    QTest::keyClick(target, key, modifiers);
    FinishWork();
  }
  void OpenFolder(const std::string& folder) {
    dialogs.QueueFolder(folder);
    form->OpenFolder1.Click();
    FinishWork();
  }
  std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
};

TEST_F(FolderTest, PagesThroughTheFolderAndSavesItsDeck) {
  WriteFolder();
  EXPECT_FALSE(form->NextPicture1.Enabled());
  EXPECT_FALSE(form->ReadFolder1.Enabled());
  EXPECT_FALSE(form->CopyAll1.Enabled());

  // The pictures in the order of their names; the first is open.
  OpenFolder("scans");
  EXPECT_EQ(form->FolderPictures(), (std::vector<std::string>{"scans/a.bmp", "scans/b.bmp"}));
  EXPECT_EQ(CaptionName(), "a.bmp - Tessaro");
  EXPECT_TRUE(form->Process1.Enabled());
  ASSERT_TRUE(form->ReadFolder1.Enabled());

  // Page Down and Page Up, as typed; no step beyond either end.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(CaptionName(), "b.bmp - Tessaro");
  EXPECT_EQ(form->FolderPicture(), 1);
  Key(Qt::Key_PageDown);
  ExpectStatus(kBlack, "The last picture of the folder is open");
  EXPECT_EQ(CaptionName(), "b.bmp - Tessaro");
  Key(Qt::Key_PageUp);
  EXPECT_EQ(CaptionName(), "a.bmp - Tessaro");
  Key(Qt::Key_PageUp);
  ExpectStatus(kBlack, "The first picture of the folder is open");

  // Read all pictures: every card of the folder, picture by picture.
  form->ReadFolder1.Click();
  FinishWork();
  ExpectStatus(kBlack, "3 cards read from 2 of 2 pictures");
  const std::vector<std::string> lines = window->CardList().Lines();
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> pictures = {"a.bmp", "a.bmp", "b.bmp"};
  const std::vector<std::string> texts = {kFirst[0], kFirst[1], kSecond[0]};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    char head[32];
    std::snprintf(head, sizeof head, "%4zu %s ", i + 1, pictures[i].c_str());
    EXPECT_EQ(lines[i].substr(0, std::strlen(head)), head);
    EXPECT_EQ(lines[i].substr(lines[i].size() - 72), texts[i]);
  }
  EXPECT_EQ(form->ChosenCard(), 0);
  EXPECT_FALSE(form->Process1.Enabled());  // a Process would drop the deck
  Screenshot("folder-list");

  // Page Down within the deck: the next picture and its first card, not read again.
  console.Clear();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(CaptionName(), "b.bmp - Tessaro");
  EXPECT_EQ(form->ChosenCard(), 2);
  EXPECT_EQ(window->CardList().SelectedLine(), 2);
  EXPECT_EQ(console.Text(), "");
  ExpectStatus(kBlack, kSecond[0]);
  // A card of the other picture chosen: that picture is shown.
  form->CardLineChosen(1);
  EXPECT_EQ(CaptionName(), "a.bmp - Tessaro");
  EXPECT_EQ(form->ShownCard()->reading.text, kFirst[1]);
  EXPECT_EQ(form->OpenPage()->scan->ScanWidth, window->Image().Picture().Width());

  // A correction on b.bmp's card.
  form->CardLineChosen(2);
  Key(Qt::Key_Home);
  Key(Qt::Key_Q);
  const std::string corrected = "Q" + kSecond[0].substr(1);
  EXPECT_EQ(form->KeptCards[2].reading.text, corrected);
  EXPECT_EQ(window->CardList().Lines()[2].substr(5, 5), "b.bmp");

  form->CopyAll1.Click();
  EXPECT_EQ(Clipboard(), kFirst[0] + "\n" + kFirst[1] + "\n" + corrected + "\n");

  // Save text: the whole deck; the corrections beside their own picture only.
  dialogs.QueueSave("deck.txt");
  form->SaveText1.Click();
  const std::string deck = kFirst[0] + "\n" + kFirst[1] + "\n" + corrected + "\n";
  EXPECT_EQ(FileText("deck.txt"), deck);
  EXPECT_TRUE(std::filesystem::exists("scans/b.bmp.tessaro.json"));
  EXPECT_FALSE(std::filesystem::exists("scans/a.bmp.tessaro.json"));

  // Save JSON: each card names its picture; the corrected one what was read.
  dialogs.QueueSave("deck.json");
  form->SaveJson1.Click();
  std::istringstream json(FileText("deck.json"));
  std::vector<nlohmann::json> objects;
  for (std::string line; std::getline(json, line);) objects.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(objects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(objects[i]["file"], "scans/" + pictures[i]);
    EXPECT_EQ(objects[i]["text"], i == 2 ? corrected : texts[i]);
  }
  EXPECT_EQ(objects[2]["read_text"], kSecond[0]);
  EXPECT_FALSE(objects[0].contains("read_text"));

  // tessaro-read on the folder: the same deck, b.bmp's corrections applied.
  ReadOptions options;
  options.scans = {"scans"};
  options.codeTable = "ibmkaart.tex";
  std::ostringstream out, err;
  EXPECT_EQ(ReadScans(options, out, err), kReadOk) << err.str();
  EXPECT_EQ(out.str(), deck);

  // Read again, the deck shows the correction; Open of one picture leaves the folder.
  form->ReadFolder1.Click();
  FinishWork();
  EXPECT_EQ(form->KeptCards[2].reading.text, corrected);
  dialogs.Open().QueueConfirm("scans/a.bmp");
  form->Open1.Click();
  FinishWork();
  EXPECT_TRUE(form->FolderPictures().empty());
  EXPECT_FALSE(form->NextPicture1.Enabled());
  EXPECT_TRUE(form->KeptCards.empty());
}

TEST_F(FolderTest, F3GoesOnToTheNextPictureOfTheDeck) {
  WriteFolder();
  test::DropCharacterFromTable('Y');  // b.bmp's "ONLY" reads "ONL?"
  OpenFolder("scans");
  form->ReadFolder1.Click();
  FinishWork();
  ExpectStatus(kRed, "3 cards read, 1 with doubtful columns from 2 of 2 pictures");
  EXPECT_EQ(CaptionName(), "a.bmp - Tessaro");
  form->NextDoubtful1.Click();
  EXPECT_EQ(form->ChosenCard(), 2);
  EXPECT_EQ(form->CursorColumn(), 13);
  EXPECT_EQ(CaptionName(), "b.bmp - Tessaro");
}

TEST_F(FolderTest, EscKeepsThePicturesReadAndSaysSo) {
  WriteFolder();
  OpenFolder("scans");
  // Esc once the second picture's read has begun.
  std::atomic<bool> cancelled{false};
  // The status line is looked at on the window's thread.
  form->SetWorkStep([&] {
    if (cancelled) return;
    QMetaObject::invokeMethod(
        window->Widget(),
        [&] {
          if (form->Edit1.Text().find("2 of 2") == std::string::npos) return;
          cancelled = true;
          QTest::keyClick(window->Widget(), Qt::Key_Escape);
        },
        Qt::BlockingQueuedConnection);
  });
  form->ReadFolder1.Click();
  FinishWork();
  form->SetWorkStep(nullptr);
  ASSERT_TRUE(cancelled);
  ExpectStatus(kRed, "2 cards read from 1 of 2 pictures, stopped");
  EXPECT_EQ(form->KeptCards.size(), 2u);
  EXPECT_FALSE(window->BusyShown());
  // Page Down stays within the pictures read.
  Key(Qt::Key_PageDown);
  ExpectStatus(kBlack, "The last picture of the folder is open");
}

TEST_F(FolderTest, AFolderWithoutPicturesOrACancelChangesNothing) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kFirst, kDpi)));
  std::filesystem::create_directory("empty");
  std::ofstream("empty/notes.txt") << "not a picture\n";
  struct Case {
    const char* folder;  // nullptr: the dialog cancelled
    const char* status;
  } const cases[] = {
      {nullptr, ""},
      {"empty", "empty: no picture in this folder"},
      {"deck.bmp", "deck.bmp: not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? c.folder : "cancel");
    if (c.folder) dialogs.QueueFolder(c.folder);
    form->OpenFolder1.Click();
    FinishWork();
    EXPECT_EQ(form->Edit1.Text(), c.status);
    EXPECT_EQ(CaptionName(), "deck.bmp - Tessaro");
    EXPECT_TRUE(form->FolderPictures().empty());
    EXPECT_TRUE(form->Process1.Enabled());
  }
}

}  // namespace
}  // namespace tessaro
