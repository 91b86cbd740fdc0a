// The real window (Qt main window + TForm1) in a scratch working directory
// that holds a copy of the code table, with the dialogs scripted. Scans are
// punched into that directory; the run log is written there too.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/console.h"
#include "platform/qt/qt_main_window.h"
#include "punch/deck.h"
#include "punch/punch.h"
#include "testsupport/altered_table.h"
#include "testsupport/memory_settings.h"
#include "testsupport/scripted_dialogs.h"
#include "window/form.h"
#include "window_support.h"

namespace tessaro::test {

// The whole content of a file the window wrote.
inline std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A card object with its provenance's program name checked and set aside: the
// window and tessaro-read name themselves, the rest of the object is the same.
inline nlohmann::json WithoutProgramName(nlohmann::json object, const std::string& program) {
  EXPECT_EQ(object["program"]["name"], program);
  object["program"].erase("name");
  return object;
}

inline std::string Pad72(std::string s) {
  s.resize(72, ' ');
  return s;
}

// The working folder's code table without the character (a card holding it
// reads "?" there, see testsupport/altered_table.h).
inline void DropCharacterFromTable(char missing) {
  std::string table;
  {
    std::ifstream in("ibmkaart.tex", std::ios::binary);
    table.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream("ibmkaart.tex", std::ios::binary) << testing::TableWithout(table, missing);
}

// Pixel of a page position given in millimetres.
inline int32_t MmToPixel(double mm, double dpi) {
  return static_cast<int32_t>(std::lround(mm * dpi / 25.4));
}

// Counts of a kind of pixel inside a box of the picture.
struct ColourCounts {
  int32_t red = 0, lime = 0, blue = 0, black = 0, white = 0, other = 0;
  Colour Dominant() const {
    if (red >= lime && red >= blue) return kRed;
    return lime >= blue ? kLime : kBlue;
  }
};

inline ColourCounts CountColours(const Raster& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ColourCounts c;
  for (int32_t y = std::max(y0, 0); y < std::min(y1, r.Height()); ++y)
    for (int32_t x = std::max(x0, 0); x < std::min(x1, r.Width()); ++x) {
      switch (r.Pixel(x, y)) {
        case kRed:
          ++c.red;
          break;
        case kLime:
          ++c.lime;
          break;
        case kBlue:
          ++c.blue;
          break;
        case kBlack:
          ++c.black;
          break;
        case kWhite:
          ++c.white;
          break;
        default:
          ++c.other;
      }
    }
  return c;
}

// Colours inside the box of a card of the page (a few millimetres around it).
inline ColourCounts CardColours(const Raster& r, const punch::CardSpec& card, double dpi) {
  const int32_t cx = MmToPixel(card.centreXmm, dpi), cy = MmToPixel(card.centreYmm, dpi);
  const int32_t hw = MmToPixel(7.375 * 25.4 / 2 + 3, dpi), hh = MmToPixel(3.25 * 25.4 / 2 + 3, dpi);
  return CountColours(r, cx - hw, cy - hh, cx + hw, cy + hh);
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    previousDir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("tessaro-window-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir_);  // left by an earlier process of the same number
    std::filesystem::create_directories(dir_);
    std::filesystem::copy_file(std::string(TESSARO_SOURCE_DIR) + "/data/ibmkaart.tex",
                               dir_ / "ibmkaart.tex");
    std::filesystem::current_path(dir_);
    App().SetDialogs(&dialogs);
    App().SetSettings(&settings);
    window = std::make_unique<qt::QtMainWindow>(App());
    form = std::make_unique<TForm1>(App(), *window, console);
    window->Show();
    window->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
  }

  void TearDown() override {
    form.reset();
    window.reset();
    App().SetDialogs(nullptr);
    App().SetSettings(nullptr);
    std::filesystem::current_path(previousDir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Punches the page into the working directory; returns the file name.
  std::string WritePage(const std::string& name, const punch::PageSpec& page) {
    punch::WriteFileBytes(name, punch::PunchPage(page));
    return name;
  }

  // File > Open with the given answer of the dialog.
  void OpenFile(const std::string& name) {
    dialogs.Open().QueueConfirm(name);
    form->Open1.Click();
    FinishWork();  // the picture is read off the window's thread
  }

  // Alt+<menu key>, then <item key> in the menu that opened, as the user types
  // them; closes any popup left open.
  void Accelerate(Qt::Key menuKey, Qt::Key itemKey) {
    QTest::keyClick(window->Widget(), menuKey, Qt::AltModifier);
    // The menu may open through the event queue: wait for it (a bounded wait).
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        << "no menu opened";
    if (QWidget* popup = QApplication::activePopupWidget()) {
      QTest::keyClick(popup, itemKey);
      QApplication::processEvents();
    }
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The offscreen platform gives a menu the activation and does not hand
    // it back: activate the window again, as it is after a menu on a desktop
    // (keys go to the window's shortcuts then).
    if (window->Widget()->isVisible()) {
      window->Widget()->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([this] { return window->Widget()->isActiveWindow(); }, 2000));
    }
    FinishWork();
  }

  // Handles events until the command running (its work off the window's
  // thread included) has ended: each wait ends with the next event, such as
  // the work's end queued by the worker, so no time is guessed. Gives up
  // after a minute (a safety only).
  void FinishWork() {
    QDeadlineTimer deadline(60000);
    QTimer wake;  // wakes the wait now and then to look at the deadline
    wake.start(1000);
    while (form->CommandRunning() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(form->CommandRunning()) << "the work did not end";
  }

  // A press on the screen point that shows picture pixel (x, y) at the zoom.
  void Press(Qt::MouseButton button, int32_t x, int32_t y) {
    const double zoom = window->Image().Zoom();
    QTest::mouseClick(window->QtImage().Widget(), button, Qt::NoModifier,
                      QPoint(static_cast<int>(std::floor((x + 0.5) * zoom)),
                             static_cast<int>(std::floor((y + 0.5) * zoom))));
    FinishWork();
  }

  // Enabled state of Open (through File), Process and Select, and the armed flag.
  void ExpectCommands(bool process, bool select, bool armed) {
    EXPECT_TRUE(form->File1.Enabled());
    EXPECT_TRUE(form->Open1.Enabled());
    EXPECT_TRUE(form->Edit1.Enabled());
    EXPECT_EQ(form->Process1.Enabled(), process);
    EXPECT_EQ(form->Select1.Enabled(), select);
    EXPECT_EQ(form->SelectArmed, armed);
    EXPECT_FALSE(form->CommandRunning());
  }

  void ExpectStatus(Colour colour, const std::string& text) {
    EXPECT_EQ(form->Edit1.Text(), text);
    EXPECT_EQ(form->Edit1.FontColour(), colour) << form->Edit1.Text();
  }

  // The caption without the zoom it shows ("deck.bmp - Tessaro").
  std::string CaptionName() const {
    std::string caption = window->Caption();
    const size_t open = caption.find(" ("), close = caption.find(" %)");
    if (open != std::string::npos && close != std::string::npos && open < close)
      caption.erase(open, close + 3 - open);
    return caption;
  }

  void ExpectWindowCursorDefault() {
    EXPECT_EQ(window->Cursor(), ui::WindowCursor::Default);
    EXPECT_NE(window->Widget()->cursor().shape(), Qt::WaitCursor);
  }

  void ExpectImageCursor(ui::ImageCursor cursor) {
    EXPECT_EQ(window->Image().Cursor(), cursor);
    EXPECT_EQ(window->QtImage().Widget()->cursor().shape(),
              cursor == ui::ImageCursor::HandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }

  // Pixels of the shown picture that differ from the loaded scan (-1 when
  // the sizes differ).
  int64_t DifferencesFromScan() {
    if (form->OpenPage() == nullptr) return -1;
    const Scan& scan = *form->OpenPage()->scan;
    const Raster shown = window->Image().Picture();
    if (shown.Width() != scan.ScanWidth || shown.Height() != scan.ScanHeight) return -1;
    int64_t differences = 0;
    for (int32_t y = 0; y < shown.Height(); ++y)
      for (int32_t x = 0; x < shown.Width(); ++x)
        if ((shown.Pixel(x, y) == kBlack) != scan.PixelIsBlack(x, y) ||
            (shown.Pixel(x, y) != kBlack && shown.Pixel(x, y) != kWhite))
          ++differences;
    return differences;
  }

  // Saves the window as it is on screen and the whole picture of the image
  // control as PNG files in <build>/screenshots.
  void Screenshot(const std::string& name) {
    const std::string dir = std::string(TESSARO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    QApplication::processEvents();
    EXPECT_TRUE(
        window->Widget()->grab().save(QString::fromStdString(dir + "/window-" + name + ".png")));
    EXPECT_TRUE(window->QtImage().Widget()->grab().save(
        QString::fromStdString(dir + "/picture-" + name + ".png")));
  }

  ui::ScriptedDialogs dialogs;
  ui::MemorySettings settings;
  BufferConsole console;
  std::unique_ptr<qt::QtMainWindow> window;
  std::unique_ptr<TForm1> form;

 private:
  std::filesystem::path previousDir_;
  std::filesystem::path dir_;
};

}  // namespace tessaro::test
