// The bare Qt main window: geometry, caption, status field, cursors, and a
// screenshot saved to the build tree for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/qt/colour_convert.h"
#include "platform/qt/qt_main_window.h"
#include "window_support.h"

namespace tessaro {
namespace {

using qt::QtMainWindow;

// Each test gets a fresh fixture object and so a fresh window, and no caption, size or cursor
// carries over from one test to the next. The window dies with the fixture, while the application
// behind it lives on for the following tests.
class MainWindowTest : public ::testing::Test {
 protected:
  // App() creates the application on its first call, and it has to exist before the window because
  // Qt cannot construct widgets without one.
  void SetUp() override { window = std::make_unique<QtMainWindow>(test::App()); }
  std::unique_ptr<QtMainWindow> window;
};

TEST_F(MainWindowTest, DesignGeometryAndLayout) {
  const ui::Bounds start{261, 117, 700, 505};
  EXPECT_EQ(window->GetBounds(), start);
  window->SetCaption("Tessaro");
  EXPECT_EQ(window->Caption(), "Tessaro");
  window->Show();
  // Showing only asks the windowing system for a window. The sizes below mean something once it is
  // exposed, so a timeout ends the test here.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Widget()));
  EXPECT_EQ(window->Widget()->size(), QSize(700, 505));

  QLineEdit* edit = window->QtStatus().Widget();
  // The field starts 8 pixels in and ends at 8 + 673 = 681, which leaves 19 on the right of a 700
  // pixel window. The loop below uses the same rule as width - 27.
  EXPECT_EQ(edit->geometry(), QRect(8, 8, 673, 24));
  EXPECT_EQ(edit->parentWidget()->height(), 41);
  EXPECT_TRUE(edit->isReadOnly());
  // The image sits right below the panel.
  QWidget* image = window->QtImage().Widget();
  EXPECT_EQ(image->mapTo(edit->parentWidget()->parentWidget(), QPoint(0, 0)), QPoint(0, 41));

  window->SetBounds({10, 20, 640, 480});
  EXPECT_EQ(window->GetBounds().width, 640);
  EXPECT_EQ(window->GetBounds().height, 480);
  // The status field grows and shrinks with the window, the busy bar on its right end.
  for (int width : {640, 1200}) {
    window->SetBounds({10, 20, width, 480});
    window->ShowBusy(true);
    // Runs the events already posted, so that a pending layout pass is done before the geometry is
    // read.
    QTest::qWait(0);
    SCOPED_TRACE(width);
    EXPECT_EQ(edit->geometry(), QRect(8, 8, width - 27, 24));
    // The bar is looked up below the field, so its position counts from the field's corner and not
    // from the window's.
    const QWidget* bar = edit->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // At width 640 the field is 613 wide and the bar runs from 489 to 609, leaving 4 pixels at its
    // right end. 4 + 16 + 4 also centres it in the field's height of 24.
    EXPECT_EQ(bar->geometry(), QRect(width - 27 - 124, 4, 120, 16));
    window->ShowBusy(false);
  }
}

TEST_F(MainWindowTest, StatusFieldTextColourAndEnabledState) {
  ui::StatusField& status = window->Status();
  QLineEdit* edit = window->QtStatus().Widget();
  EXPECT_EQ(status.MaxLength(), 72);
  EXPECT_TRUE(edit->font().bold());
  // Qt reports -1 here for a font sized in points, so this also requires the size to be set in
  // pixels.
  EXPECT_EQ(edit->font().pixelSize(), 16);

  struct Case {
    const char* text;
    Colour colour;
    QColor shown;
  };
  const Case cases[] = {{"Content of IBM PunchCards", kBlue, QColor(0, 0, 255)},
                        {"Now click ON punchcard", kRed, QColor(255, 0, 0)},
                        {"", kBlack, QColor(0, 0, 0)}};
  for (const Case& c : cases) {
    status.SetText(c.text);
    status.SetFontColour(c.colour);
    EXPECT_EQ(status.Text(), c.text);
    EXPECT_EQ(status.FontColour(), c.colour);
    // A palette keeps separate colours for active, inactive and disabled widgets. Naming the
    // active group makes the result independent of the focus.
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), c.shown) << c.text;
  }

  // Texts set by the program are never cut, however long.
  const std::string longText = std::string(120, 'x') + " : does Not exist !!";
  // 140 characters, far beyond the 72 that MaxLength reports.
  status.SetText(longText);
  EXPECT_EQ(status.Text(), longText);

  status.SetEnabled(false);
  EXPECT_FALSE(status.Enabled());
  EXPECT_FALSE(edit->isEnabled());
  status.SetEnabled(true);
  EXPECT_TRUE(status.Enabled());
}

TEST_F(MainWindowTest, BusyCursorShowsOverWindowAndImage) {
  window->Show();
  QWidget* image = window->QtImage().Widget();
  window->SetCursor(ui::WindowCursor::Busy);
  EXPECT_EQ(window->Cursor(), ui::WindowCursor::Busy);
  EXPECT_EQ(window->Widget()->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(image->cursor().shape(), Qt::WaitCursor);  // inherited by the image
  // The way back must reach the image too, which it does as long as the image has no cursor of its
  // own.
  window->SetCursor(ui::WindowCursor::Default);
  EXPECT_EQ(window->Cursor(), ui::WindowCursor::Default);
  EXPECT_EQ(window->Widget()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(image->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, CloseHidesTheWindowAndEndsTheLoop) {
  window->Show();
  ASSERT_TRUE(window->Widget()->isVisible());
  bool quit = false;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
  // A zero timer fires only once the event loop runs, so Close is called from inside Run and the
  // test sees the loop end because of it.
  QTimer::singleShot(0, [&] { window->Close(); });
  EXPECT_EQ(test::App().Run(), 0);
  EXPECT_TRUE(quit);
  EXPECT_FALSE(window->Widget()->isVisible());
}

TEST_F(MainWindowTest, ScreenshotOfTheBareWindow) {
  window->SetCaption("Tessaro");
  ui::Menu& file = window->AddMenu("&File");
  file.AddItem("&Open");
  file.AddItem("E&xit");
  ui::Menu& edit = window->AddMenu("&Edit");
  edit.AddItem("&Process").SetEnabled(false);
  edit.AddItem("&Select").SetEnabled(false);
  window->Status().SetText("Content of IBM PunchCards");
  window->Status().SetFontColour(kBlue);
  // The white area leaves a black margin of 20 pixels, and the red line starts at the white area's
  // top left corner. The three pixel checks at the end rely on this.
  Raster picture(300, 200, kBlack);
  picture.FillRect(20, 20, 280, 180, kWhite);
  picture.SetPenColour(kRed);
  picture.MoveTo(20, 20);
  picture.LineTo(279, 179);
  window->Image().ShowRaster(picture);
  window->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Widget()));
  window->Repaint();

  // The widget draws itself into the picture, so other windows on the desktop cannot cover it.
  const QImage shot = window->Widget()->grab().toImage();
  const std::string path = test::BuildPath("window_test_bare_window.png");
  // Saved before the pixels are checked, so the picture is there to look at when one of them is
  // wrong.
  ASSERT_TRUE(shot.save(QString::fromStdString(path)));
  // The picture shows at the top left of the image, below the panel.
  const QPoint origin = window->QtImage().Widget()->mapTo(window->Widget(), QPoint(0, 0));
  EXPECT_EQ(shot.pixel(origin + QPoint(5, 5)), qt::ToQRgb(kBlack));
  // At x = 100 the red line is at about y = 69, so y = 30 is well inside the white and clear of
  // the line.
  EXPECT_EQ(shot.pixel(origin + QPoint(100, 30)), qt::ToQRgb(kWhite));
  EXPECT_EQ(shot.pixel(origin + QPoint(20, 20)), qt::ToQRgb(kRed));
}

}  // namespace
}  // namespace tessaro
