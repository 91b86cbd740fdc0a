// The reading off the window's thread: Open reads the picture on another
// thread while the window handles events and shows its busy indicator; Esc
// cancels it and leaves the window as it was. Process, Select and Read all
// then show what that one read found. The work is held at one of its steps
// while the test looks at the window, so nothing depends on time.
#include <QMetaObject>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "form_fixture.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::Pad72;

constexpr double kDpi = 120.0;
const std::vector<std::string> kLines = {Pad72("WORK OFF THE WINDOW 1"), Pad72("SECOND 2")};

class WorkTest : public FormTest {
 protected:
  // Holds the work at its first step and runs look on the window's thread
  // meanwhile; the work goes on when look returns.
  void AtFirstStep(std::function<void()> look) {
    steps_ = 0;
    auto looked = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = looked->get_future().share();
    form->SetWorkStep([this, look, looked, done] {
      workThread_ = std::this_thread::get_id();
      if (steps_.fetch_add(1) != 0) return;
      QMetaObject::invokeMethod(
          window->Widget(),
          [look, looked] {
            look();
            looked->set_value();
          },
          Qt::QueuedConnection);
      done.wait();
    });
  }

  std::atomic<int> steps_{0};
  std::thread::id workThread_;
};

// How many times the picture was identified, by the console's lines.
size_t Identifications(const std::string& text) {
  size_t n = 0;
  for (size_t at = text.find("Punched inside / outside"); at != std::string::npos;
       at = text.find("Punched inside / outside", at + 1))
    ++n;
  return n;
}

TEST_F(WorkTest, OpenReadsOffTheWindowsThreadOnceForOpenProcessAndTheCards) {
  const punch::PageSpec page = punch::DeckPage(kLines, kDpi);
  const std::string deck = WritePage("deck.bmp", page);
  bool indicator = false, running = false;
  AtFirstStep([&] {
    indicator = window->BusyShown();
    running = form->WorkRunning();
    Screenshot("opening");
  });
  console.Clear();
  dialogs.Open().QueueConfirm(deck);
  form->Open1.Click();
  EXPECT_TRUE(form->CommandRunning());  // back on the window's thread, the work goes on
  FinishWork();
  form->SetWorkStep(nullptr);
  EXPECT_TRUE(indicator);
  EXPECT_TRUE(running);
  EXPECT_NE(workThread_, std::this_thread::get_id());
  EXPECT_GT(steps_.load(), 1);
  EXPECT_FALSE(window->BusyShown());
  EXPECT_FALSE(form->WorkRunning());
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ExpectWindowCursorDefault();

  // Process, Select's click and Read all show what Open read: no work, and
  // the picture identified once in all.
  steps_ = 0;
  form->SetWorkStep([this] { ++steps_; });
  form->Process1.Click();
  EXPECT_FALSE(form->CommandRunning());
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  form->ReadAll1.Click();
  EXPECT_FALSE(form->CommandRunning());
  EXPECT_EQ(window->CardList().Lines().size(), 2u);
  ExpectStatus(kBlack, "2 cards read");
  EXPECT_EQ(Identifications(console.Text()), 1u) << console.Text();
  form->Select1.Click();
  Press(Qt::LeftButton, test::MmToPixel(page.cards[1].centreXmm, kDpi),
        test::MmToPixel(page.cards[1].centreYmm, kDpi));
  ExpectStatus(kBlack, kLines[1]);
  form->SetWorkStep(nullptr);
  EXPECT_EQ(steps_.load(), 0);  // no step after the Open
}

TEST_F(WorkTest, EscCancelsOpenAndLeavesTheWindowAsItWas) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  form->Process1.Click();
  FinishWork();
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  const Raster drawingShown = window->Image().Picture();

  const std::string jpeg = "deck.jpg";
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Jpeg;
  spec.look.grey = true;
  punch::WriteFileBytes(
      jpeg, punch::EncodePicture(punch::RenderCoverage(punch::DeckPage(kLines, kDpi)), spec));
  AtFirstStep([&] {
    EXPECT_TRUE(form->WorkRunning());
    QTest::keyClick(window->Widget(), Qt::Key_Escape);
    form->Select1Click();  // refused: the Open is still ending
    EXPECT_FALSE(form->SelectArmed);
  });
  console.Clear();
  dialogs.Open().QueueConfirm(jpeg);
  form->Open1.Click();
  FinishWork();
  form->SetWorkStep(nullptr);
  EXPECT_EQ(steps_.load(), 1);  // ended at the step after Esc
  EXPECT_EQ(console.Text().find("Punched inside / outside"), std::string::npos) << console.Text();
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  EXPECT_FALSE(window->BusyShown());
  ExpectWindowCursorDefault();
  EXPECT_EQ(window->Image().Picture().Pixels(), drawingShown.Pixels());
  EXPECT_EQ(form->ScanFileName, "deck.bmp");  // what is saved goes beside the picture read
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());

  // Esc with nothing running does nothing; the picture opens when asked again.
  QTest::keyClick(window->Widget(), Qt::Key_Escape);
  OpenFile(jpeg);
  EXPECT_EQ(form->Edit1.Text().rfind("JPEG, threshold ", 0), 0u) << form->Edit1.Text();
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  form->Process1.Click();
  ExpectStatus(kBlack, "");
  form->ReadAll1.Click();
  ASSERT_EQ(form->KeptCards.size(), 2u);
  EXPECT_EQ(form->KeptCards[0].reading.text + form->KeptCards[1].reading.text,
            kLines[0] + kLines[1]);
}

// A card Open's read does not hold (the code table failed at the first card,
// and was mended since): the click reads it anew, off the window's thread.
TEST_F(WorkTest, AClickOnACardTheReadDoesNotHoldReadsItAnew) {
  const punch::PageSpec page = punch::DeckPage(kLines, kDpi);
  std::filesystem::rename("ibmkaart.tex", "kept.tex");
  OpenFile(WritePage("deck.bmp", page));
  form->Process1.Click();
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  form->ReadAll1.Click();
  EXPECT_EQ(form->Edit1.Text(), "TextFile  \"ibmkaart.tex\"  with punchcard specifications: missing");
  EXPECT_TRUE(form->KeptCards.empty());

  std::filesystem::rename("kept.tex", "ibmkaart.tex");
  form->Select1.Click();
  steps_ = 0;
  form->SetWorkStep([this] { workThread_ = std::this_thread::get_id(); });
  Press(Qt::LeftButton, test::MmToPixel(page.cards[1].centreXmm, kDpi),
        test::MmToPixel(page.cards[1].centreYmm, kDpi));
  form->SetWorkStep(nullptr);
  EXPECT_NE(workThread_, std::this_thread::get_id());
  ExpectStatus(kBlack, kLines[1]);
  ASSERT_TRUE(form->ShownCard().has_value());
  EXPECT_EQ(form->ShownCard()->reading.text, kLines[1]);
}

// The window closed while Open reads (the program ends): the work stops at
// its next step, the form waits for it, and its end, which would touch the
// form, never comes.
TEST_F(WorkTest, TheFormEndingDuringOpenWaitsForTheWorkAndDropsItsEnd) {
  dialogs.Open().QueueConfirm(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  form->Open1.Click();
  ASSERT_TRUE(form->WorkRunning());
  form.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->BusyShown());  // left as it was: no end ran after the form
  EXPECT_EQ(window->Status().Text(), kGreeting);
}

}  // namespace
}  // namespace tessaro
