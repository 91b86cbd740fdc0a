// Process and the card reading off the window's thread: the work runs on
// another thread while the window handles events and shows its busy
// indicator; Esc cancels a running Process and leaves the window as after
// Open, from where Process goes through again. The work is held at one of
// its steps while the test looks at the window, so nothing depends on time.
#include <QMetaObject>
#include <QTest>
#include <atomic>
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

TEST_F(WorkTest, ProcessRunsOffTheWindowsThreadWithTheBusyIndicatorShown) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  bool indicator = false, running = false;
  AtFirstStep([&] {
    indicator = window->BusyShown();
    running = form->WorkRunning();
    Screenshot("processing");
  });
  form->Process1.Click();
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
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  ExpectWindowCursorDefault();

  // The card reading also goes off the window's thread: the command lasts
  // until its end has come back through the message loop.
  form->ReadAll1.Click();
  EXPECT_TRUE(form->WorkRunning());
  EXPECT_TRUE(window->BusyShown());
  form->Open1Click();  // refused while the cards are read
  EXPECT_EQ(dialogs.Open().ExecuteCount(), 1);
  FinishWork();
  EXPECT_EQ(window->CardList().Lines().size(), 2u);
  ExpectStatus(kBlack, "2 cards read");
}

TEST_F(WorkTest, EscCancelsProcessAndLeavesTheWindowAsAfterOpen) {
  const std::string jpeg = "deck.jpg";
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Jpeg;
  spec.look.grey = true;
  punch::WriteFileBytes(
      jpeg, punch::EncodePicture(punch::RenderCoverage(punch::DeckPage(kLines, kDpi)), spec));
  OpenFile(jpeg);
  const std::string afterOpen = form->Edit1.Text();
  ASSERT_EQ(afterOpen.rfind("JPEG, threshold ", 0), 0u) << afterOpen;
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  const Raster scanShown = window->Image().Picture();

  AtFirstStep([&] {
    EXPECT_TRUE(form->WorkRunning());
    QTest::keyClick(window->Widget(), Qt::Key_Escape);
    form->Select1Click();  // refused: the Process is still ending
    EXPECT_FALSE(form->SelectArmed);
  });
  console.Clear();
  form->Process1.Click();
  FinishWork();
  form->SetWorkStep(nullptr);
  EXPECT_EQ(steps_.load(), 1);  // ended at the step after Esc
  EXPECT_EQ(console.Text().find("Punched inside / outside"), std::string::npos) << console.Text();
  ExpectStatus(kBlack, afterOpen);
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  EXPECT_FALSE(form->ReadAll1.Enabled());
  EXPECT_FALSE(window->BusyShown());
  ExpectWindowCursorDefault();
  EXPECT_EQ(window->Image().Picture().Pixels(), scanShown.Pixels());
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());

  // Esc with nothing running does nothing; the scan is still open and
  // Process reads it.
  QTest::keyClick(window->Widget(), Qt::Key_Escape);
  form->Process1.Click();
  FinishWork();
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  form->ReadAll1.Click();
  FinishWork();
  ASSERT_EQ(form->KeptCards.size(), 2u);
  EXPECT_EQ(form->KeptCards[0].reading.text + form->KeptCards[1].reading.text,
            kLines[0] + kLines[1]);
}

TEST_F(WorkTest, EscDoesNotCancelTheCardReading) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  form->Process1.Click();
  FinishWork();
  form->ReadAll1.Click();
  QTest::keyClick(window->Widget(), Qt::Key_Escape);
  FinishWork();
  EXPECT_EQ(form->KeptCards.size(), 2u);
  ExpectStatus(kBlack, "2 cards read");
}

// The window closed while Process runs (the program ends): the work stops at
// its next step, the form waits for it, and its end, which would touch the
// form, never comes.
TEST_F(WorkTest, TheFormEndingDuringProcessWaitsForTheWorkAndDropsItsEnd) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  form->Process1.Click();
  ASSERT_TRUE(form->WorkRunning());
  form.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->BusyShown());  // left as it was: no end ran after the form
  EXPECT_EQ(window->Status().Text(), "");
}

}  // namespace
}  // namespace tessaro
