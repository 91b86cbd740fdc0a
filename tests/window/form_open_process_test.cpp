// The real window from start through Open and Process: status texts and
// colours, enabled commands, cursors, what the image shows, errors raised in
// a handler, commands refused while Process runs, and Exit.
#include <QTimer>
#include <atomic>
#include <fstream>
#include <future>

#include "form_fixture.h"
#include "reading/pipeline.h"
#include "shape/card_model.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::Pad72;

const std::vector<std::string> kTwoLines = {Pad72("HELLO WINDOW 0123456789"),
                                            Pad72("SECOND CARD ABCDEFGHIJKLM")};
constexpr double kDpi = 120.0;

// A punched scan with some bytes of its header replaced.
std::vector<uint8_t> PatchedPage(const punch::PageSpec& page, size_t offset,
                                 const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> file = punch::PunchPage(page);
  for (size_t i = 0; i < bytes.size(); ++i) file.at(offset + i) = bytes[i];
  return file;
}

// Palette white then black: a two-colour picture, but not the scanner's.
std::vector<uint8_t> InvertedPalette(const punch::PageSpec& page) {
  return PatchedPage(page, 54, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00});
}

std::vector<uint8_t> ZeroResolution(const punch::PageSpec& page) {
  return PatchedPage(page, 38, std::vector<uint8_t>(8, 0));
}

TEST_F(FormTest, StartsWithTheGreetingAndOnlyFileEnabled) {
  EXPECT_EQ(window->Caption(), "Tessaro");
  ExpectStatus(kBlue, "Content of IBM PunchCards");
  ExpectCommands(/*process=*/false, /*select=*/false, /*armed=*/false);
  EXPECT_TRUE(form->Exit1.Enabled());
  EXPECT_TRUE(form->Exit2.Enabled());
  EXPECT_TRUE(form->FirstSelect);
  EXPECT_EQ(window->Image().Width(), 692);
  EXPECT_EQ(window->Image().Height(), 417);
  EXPECT_EQ(window->Image().Picture().Width(), 0);
  ExpectWindowCursorDefault();
  ExpectImageCursor(ui::ImageCursor::Default);
  Screenshot("start");
}

struct FailedOpen {
  const char* label;
  const char* answer;
  std::string expected;
};

TEST_F(FormTest, FailedOpensReportInRedAndChangeNothingElse) {
  punch::PageSpec page = punch::DeckPage({kTwoLines[0]}, kDpi);
  punch::WriteFileBytes("inverted.bmp", InvertedPalette(page));
  std::ofstream("notes.bmp") << "these are not the bytes of a picture\n";

  // A cancelled dialog changes nothing.
  dialogs.Open().QueueCancel();
  form->Open1.Click();
  ExpectStatus(kBlue, "Content of IBM PunchCards");
  EXPECT_EQ(window->Caption(), "Tessaro");

  const FailedOpen cases[] = {
      {"four characters", "a.bm", "a.bm : Not a proper filename !!"},
      {"missing file", "missing.bmp", "missing.bmp : does Not exist !!"},
      {"text file", "notes.bmp", "notes.bmp : Not a proper B/W picture !!"},
      {"inverted palette", "inverted.bmp", "inverted.bmp : Not a proper B/W picture !!"},
  };
  for (const FailedOpen& c : cases) {
    SCOPED_TRACE(c.label);
    dialogs.Open().QueueConfirm(c.answer);
    form->Open1.Click();
    FinishWork();
    ExpectStatus(kRed, c.expected);
    ExpectCommands(/*process=*/false, /*select=*/false, /*armed=*/false);
    ExpectWindowCursorDefault();
    EXPECT_EQ(window->Image().Picture().Width(), 0);  // nothing shown yet
    EXPECT_EQ(window->Image().Width(), 692);
  }
  EXPECT_EQ(dialogs.Open().ExecuteCount(), 5);
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());
}

// An Open that leaves the picture held before (no proper name, no such file)
// leaves its name too: corrections and saves go beside the picture read.
TEST_F(FormTest, AnOpenThatKeepsThePictureKeepsItsName) {
  const std::string good = WritePage("deck.bmp", punch::DeckPage(kTwoLines, kDpi));
  OpenFile(good);
  form->Process1.Click();
  FinishWork();
  for (const char* answer : {"a.bm", "missing.bmp"}) {
    SCOPED_TRACE(answer);
    dialogs.Open().QueueConfirm(answer);
    form->Open1.Click();
    FinishWork();
    ExpectStatus(kRed, std::string(answer) +
                           (std::string(answer) == "a.bm" ? " : Not a proper filename !!"
                                                          : " : does Not exist !!"));
    EXPECT_EQ(form->ScanFileName, good);
  }
}

TEST_F(FormTest, OpenShowsTheScanAtItsSizeAndAFailedOpenNeverFeedsProcess) {
  const punch::PageSpec page = punch::DeckPage(kTwoLines, kDpi);
  const std::string good = WritePage("deck.bmp", page);
  punch::WriteFileBytes("inverted.bmp", InvertedPalette(page));

  // Open by its accelerator keys.
  dialogs.Open().QueueConfirm(good);
  Accelerate(Qt::Key_F, Qt::Key_O);
  ASSERT_EQ(dialogs.Open().ExecuteCount(), 1);
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  const Scan& scan = *form->OpenPage()->scan;
  ASSERT_GT(scan.ScanWidth, 600);
  EXPECT_EQ(window->Image().Width(), scan.ScanWidth);
  EXPECT_EQ(window->Image().Height(), scan.ScanHeight);
  EXPECT_EQ(DifferencesFromScan(), 0);
  const Raster shown = window->Image().Picture();

  // A rejected picture keeps Process enabled and the old picture on screen,
  // but Process then refuses the rejected bytes instead of tracing them.
  OpenFile("inverted.bmp");
  ExpectStatus(kRed, "inverted.bmp : Not a proper B/W picture !!");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  EXPECT_EQ(window->Image().Picture().Pixels(), shown.Pixels());
  console.Clear();
  form->Process1.Click();
  FinishWork();
  ExpectStatus(kRed, "inverted.bmp : Not a proper B/W picture !!");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ExpectWindowCursorDefault();
  EXPECT_EQ(console.Text().find("Contour"), std::string::npos) << console.Text();
  EXPECT_EQ(window->Image().Picture().Pixels(), shown.Pixels());

  // A cancelled dialog changes nothing: the cards found stay.
  OpenFile(good);
  EXPECT_EQ(CaptionName(), good + " - Tessaro");
  form->Process1.Click();
  FinishWork();
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  dialogs.Open().QueueCancel();
  form->Open1.Click();
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  EXPECT_EQ(form->ScanFileName, good);
  EXPECT_EQ(CaptionName(), good + " - Tessaro");
}

TEST_F(FormTest, ProcessDrawsTheCardsInTheirColoursAndOpenRefusesOtherCommandsMeanwhile) {
  const punch::PageSpec page = punch::DeckPage(kTwoLines, kDpi);
  OpenFile(WritePage("deck.bmp", page));
  ASSERT_TRUE(form->Process1.Enabled());

  // Open again and hold its read at its first step, look at the window from
  // its own thread meanwhile (it handles events: the look is one) and try to
  // start other commands there.
  std::atomic<int> yields{0};
  bool busyEveryTime = false;
  bool fileDisabledEveryTime = false;
  std::promise<void> looked;
  std::shared_future<void> lookDone = looked.get_future().share();
  dialogs.Open().QueueConfirm("deck.bmp");  // the Open held
  dialogs.Open().QueueConfirm("deck.bmp");  // for the Open tried meanwhile
  form->SetWorkStep([&] {
    if (yields.fetch_add(1) != 0) return;
    QMetaObject::invokeMethod(
        window->Widget(),
        [&] {
          busyEveryTime = window->Cursor() == ui::WindowCursor::Busy &&
                          window->Widget()->cursor().shape() == Qt::WaitCursor;
          fileDisabledEveryTime =
              !form->File1.Enabled() && !form->Exit2.Enabled() && !form->Edit1.Enabled();
          EXPECT_TRUE(form->CommandRunning());
          EXPECT_TRUE(form->Process1.Enabled());
          form->Process1.Click();  // the item is enabled: only the guard stops it
          form->Open1Click();
          form->Exit1Click();
          looked.set_value();
        },
        Qt::QueuedConnection);
    lookDone.wait();
  });
  console.Clear();
  Accelerate(Qt::Key_F, Qt::Key_O);
  form->SetWorkStep(nullptr);
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  Accelerate(Qt::Key_E, Qt::Key_P);
  EXPECT_GT(yields.load(), 1);
  EXPECT_TRUE(busyEveryTime);
  EXPECT_TRUE(fileDisabledEveryTime);
  EXPECT_EQ(dialogs.Open().ExecuteCount(), 2);  // not the Open tried during the read
  EXPECT_TRUE(window->Widget()->isVisible());
  // One trace, one identification, for Open and Process.
  const std::string text = console.Text();
  size_t identifications = 0;
  for (size_t at = text.find("Punched inside / outside"); at != std::string::npos;
       at = text.find("Punched inside / outside", at + 1))
    ++identifications;
  EXPECT_EQ(identifications, 1u) << text;

  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  ExpectWindowCursorDefault();
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());

  // The picture is the result drawing: white page, each card in a colour of
  // the cycle (the two differ), the model outline over it in black.
  const Raster shown = window->Image().Picture();
  ASSERT_EQ(shown.Width(), form->OpenPage()->width);
  ASSERT_EQ(shown.Height(), form->OpenPage()->height);
  const test::ColourCounts all = test::CountColours(shown, 0, 0, shown.Width(), shown.Height());
  EXPECT_EQ(all.other, 0);
  EXPECT_GT(all.white, shown.Width() * shown.Height() * 9 / 10);
  std::vector<Colour> cardColours;
  for (const punch::CardSpec& card : page.cards) {
    const test::ColourCounts c = test::CardColours(shown, card, kDpi);
    EXPECT_GT(c.black, 500) << "model outline";
    EXPECT_GT(c.red + c.lime + c.blue, 2000) << "card and hole outlines";
    cardColours.push_back(c.Dominant());
  }
  ASSERT_EQ(cardColours.size(), 2u);
  EXPECT_NE(cardColours[0], cardColours[1]);
  Screenshot("processed");
}

TEST_F(FormTest, ProcessWithoutACardKeepsProcessEnabled) {
  test::WriteMonoBmp("black.bmp", 200, 120, std::vector<bool>(200 * 120, false));
  OpenFile("black.bmp");
  ExpectStatus(kBlack, "");
  for (int run = 0; run < 2; ++run) {  // may be chosen again
    SCOPED_TRACE(run);
    form->Process1.Click();
    FinishWork();
    ExpectStatus(kRed, "Not (the backside of) any IBM punchcard");
    ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
    ExpectWindowCursorDefault();
  }
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());
}

TEST_F(FormTest, ProcessOfNoiseStopsAtTheTraceBudgetAndStaysUsable) {
  // Single white pixels every third pixel: 6000 pieces, far more than any
  // page of cards of this size can have.
  constexpr int32_t kWidth = 300, kHeight = 180;
  std::vector<bool> white(kWidth * kHeight, false);
  for (int32_t y = 0; y < kHeight; y += 3)
    for (int32_t x = 0; x < kWidth; x += 3) white[static_cast<size_t>(y) * kWidth + x] = true;
  test::WriteMonoBmp("noise.bmp", kWidth, kHeight, white);
  OpenFile("noise.bmp");
  ExpectStatus(kBlack, "");
  form->Process1.Click();
  FinishWork();
  ExpectStatus(kRed, "noise.bmp : too many pieces: not a scan of cards");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ExpectWindowCursorDefault();
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());
}

TEST_F(FormTest, ScanWithoutResolutionIsRefusedAtProcess) {
  punch::WriteFileBytes("nodpi.bmp", ZeroResolution(punch::DeckPage({kTwoLines[0]}, kDpi)));
  OpenFile("nodpi.bmp");
  ExpectStatus(kBlack, "");
  ASSERT_TRUE(form->Process1.Enabled());
  form->Process1.Click();
  FinishWork();
  ExpectStatus(kRed, kZeroResolutionMessage);
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ExpectWindowCursorDefault();
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());
}

TEST_F(FormTest, ErrorInAHandlerIsShownAndTheWindowStaysUsable) {
  // The run log cannot be opened for appending: a directory has its name.
  // Open's read stops at it: the picture is open, the error in a box.
  std::filesystem::create_directory(kRunLogName);
  OpenFile(WritePage("deck.bmp", punch::DeckPage({kTwoLines[0]}, kDpi)));
  ASSERT_EQ(dialogs.ErrorBoxes().size(), 1u);
  EXPECT_NE(dialogs.ErrorBoxes()[0].find(kRunLogName), std::string::npos)
      << dialogs.ErrorBoxes()[0];
  ASSERT_TRUE(form->Process1.Enabled());
  // Process reads the picture again, and meets the same error.
  form->Process1.Click();
  FinishWork();
  ASSERT_EQ(dialogs.ErrorBoxes().size(), 2u);
  EXPECT_NE(dialogs.ErrorBoxes()[1].find(kRunLogName), std::string::npos)
      << dialogs.ErrorBoxes()[1];
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ExpectWindowCursorDefault();

  // Usable again: with the log writable, the same Process goes through.
  std::filesystem::remove(kRunLogName);
  form->Process1.Click();
  FinishWork();
  EXPECT_EQ(dialogs.ErrorBoxes().size(), 2u);
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  EXPECT_TRUE(std::filesystem::is_regular_file(kRunLogName));

  // A directory chosen in the open dialog cannot be read: an error box, and
  // the window stays as it was, ready.
  std::filesystem::create_directory("folder.bmp");
  OpenFile("folder.bmp");
  ASSERT_EQ(dialogs.ErrorBoxes().size(), 3u);
  EXPECT_NE(dialogs.ErrorBoxes()[2].find("folder.bmp"), std::string::npos)
      << dialogs.ErrorBoxes()[2];
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  ExpectWindowCursorDefault();
}

TEST_F(FormTest, ExitClosesTheWindowAndEndsTheMessageLoop) {
  QTimer exitByKeys;
  exitByKeys.setSingleShot(true);
  QObject::connect(&exitByKeys, &QTimer::timeout, [this] { Accelerate(Qt::Key_F, Qt::Key_X); });
  QTimer safety;  // ends the loop should Exit fail to
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  exitByKeys.start(0);
  safety.start(5000);
  EXPECT_EQ(test::App().Run(), 0);
  EXPECT_FALSE(window->Widget()->isVisible());
}

}  // namespace
}  // namespace tessaro
