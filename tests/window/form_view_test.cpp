// The View menu of the real window: a page larger than the window opens
// fitted, a small one at 100 %; zoom in and out by menu, keys and the wheel
// with Ctrl; clicks read the card under them at every zoom; the window's
// size and place are kept in the settings.
#include <QSettings>
#include <QWheelEvent>

#include "form_fixture.h"
#include "platform/qt/qt_settings.h"
#include "window/zoom.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::MmToPixel;
using test::Pad72;

constexpr double kDpi = 120.0;
const std::vector<std::string> kLines = {Pad72("ZOOMED OUT 0123456789"),
                                         Pad72("ZOOMED IN ABCDEFGHIJ")};

class ViewTest : public FormTest {
 protected:
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window->Widget(), key, modifiers);
    QApplication::processEvents();
  }
  // The wheel turned over the widget's point `at` (the picture at the zoom).
  void Wheel(int delta, Qt::KeyboardModifiers modifiers, QPointF at = QPointF(10, 10)) {
    QWidget* widget = window->QtImage().Widget();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
  }
  double Zoom() const { return window->Image().Zoom(); }
  // The picture at the zoom lies wholly inside the visible area.
  bool WholePictureVisible() const {
    const QWidget* widget = window->QtImage().Widget();
    return widget->width() <= window->Image().ViewWidth() &&
           widget->height() <= window->Image().ViewHeight();
  }
};

TEST_F(ViewTest, APageLargerThanTheWindowOpensFittedAndZoomsByMenuKeysAndWheel) {
  const punch::PageSpec page = punch::DeckPage(kLines, kDpi);
  OpenFile(WritePage("deck.bmp", page));
  ASSERT_GT(form->OpenPage()->height, window->Image().ViewHeight());
  EXPECT_LT(Zoom(), 1.0);
  EXPECT_TRUE(WholePictureVisible());
  EXPECT_EQ(window->Image().Width(), form->OpenPage()->width);  // picture pixels
  Screenshot("fitted-deck");
  const double fitted = Zoom();

  Key(Qt::Key_0);
  EXPECT_DOUBLE_EQ(Zoom(), 1.0);
  EXPECT_FALSE(WholePictureVisible());
  Key(Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(Zoom(), 1.5);
  Key(Qt::Key_Equal);  // the same key without Shift
  EXPECT_DOUBLE_EQ(Zoom(), 2.0);
  Key(Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(Zoom(), 1.5);
  form->ZoomOut1.Click();
  form->ZoomOut1.Click();
  EXPECT_DOUBLE_EQ(Zoom(), 2.0 / 3);
  form->ActualSize1.Click();
  EXPECT_DOUBLE_EQ(Zoom(), 1.0);
  form->ZoomIn1.Click();
  EXPECT_DOUBLE_EQ(Zoom(), 1.5);
  form->FitToWindow1.Click();
  EXPECT_DOUBLE_EQ(Zoom(), fitted);

  // The wheel zooms only with Ctrl held; one notch is one step.
  Wheel(120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(Zoom(), fitted);
  Wheel(120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Zoom(), ZoomInStep(fitted));
  Wheel(-240, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(Zoom(), ZoomOutStep(ZoomOutStep(ZoomInStep(fitted))));
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);

  // Alt+V opens the View menu: F fits.
  Key(Qt::Key_0);
  Accelerate(Qt::Key_V, Qt::Key_F);
  EXPECT_DOUBLE_EQ(Zoom(), fitted);
}

TEST_F(ViewTest, TheWheelZoomsAboutThePointerAndTheCaptionShowsTheZoom) {
  OpenFile(WritePage("deck.bmp", punch::DeckPage(kLines, kDpi)));
  form->ActualSize1.Click();
  EXPECT_EQ(window->Caption(), "deck.bmp (100 %) - Tessaro");
  // A picture point right and below the middle of the view, scrolled to.
  QWidget* widget = window->QtImage().Widget();
  window->Image().ScrollTo(300, 250);
  QApplication::processEvents();
  const QPoint scrolled = -widget->pos();  // the widget moves in the view as it scrolls
  ASSERT_GT(scrolled.x() + scrolled.y(), 0);
  const QPointF pointer(scrolled.x() + window->Image().ViewWidth() * 0.8,
                        scrolled.y() + window->Image().ViewHeight() * 0.7);
  const QPointF picturePoint = pointer / Zoom();
  const QPoint onScreen = widget->mapToGlobal(pointer.toPoint());
  for (int delta : {120, 120, -240}) {  // 1.5, 2, 1: the view can scroll at each
    SCOPED_TRACE(delta);
    Wheel(delta, Qt::ControlModifier, QPointF(widget->mapFromGlobal(onScreen)));
    QApplication::processEvents();
    // The same picture point is under the pointer, within a screen pixel.
    const QPointF under = QPointF(widget->mapFromGlobal(onScreen)) / Zoom();
    EXPECT_NEAR(under.x(), picturePoint.x(), 1.0 / Zoom() + 0.5);
    EXPECT_NEAR(under.y(), picturePoint.y(), 1.0 / Zoom() + 0.5);
  }
  EXPECT_EQ(window->Caption(), "deck.bmp (" + std::to_string(std::lround(Zoom() * 100)) +
                                   " %) - Tessaro");
  form->ZoomIn1.Click();
  EXPECT_EQ(window->Caption(), "deck.bmp (" + std::to_string(std::lround(Zoom() * 100)) +
                                   " %) - Tessaro");
}

TEST_F(ViewTest, APictureSmallerThanTheWindowOpensAt100Percent) {
  test::WriteMonoBmp("small.bmp", 200, 120, std::vector<bool>(200 * 120, false));
  form->ZoomIn1.Click();
  OpenFile("small.bmp");
  EXPECT_DOUBLE_EQ(Zoom(), 1.0);
  EXPECT_EQ(window->QtImage().Widget()->width(), 200);
}

TEST_F(ViewTest, ClicksReadTheCardUnderThemAtEveryZoom) {
  const punch::PageSpec page = punch::DeckPage(kLines, kDpi);
  OpenFile(WritePage("deck.bmp", page));
  form->Process1.Click();
  FinishWork();
  ASSERT_TRUE(form->Select1.Enabled());
  for (double zoom : {ZoomOutStep(ZoomOutStep(1.0)), 1.0, 3.0}) {
    SCOPED_TRACE(zoom);
    window->Image().SetZoom(zoom);
    for (size_t card = 0; card < kLines.size(); ++card) {
      const int32_t x = MmToPixel(page.cards[card].centreXmm, kDpi);
      const int32_t y = MmToPixel(page.cards[card].centreYmm, kDpi);
      window->Image().ScrollTo(x, y);
      form->Select1.Click();
      Press(Qt::LeftButton, x, y);
      ExpectStatus(kBlack, kLines[card]);
    }
  }
}

// The layout goes through the platform's settings (QSettings, here in a
// scratch file): the window's size and place and the list's width.
TEST(WindowPlace, SizeAndPlaceComeBackFromTheSettings) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessaro-settings-" + std::to_string(::getpid()));
  const QString ini = QString::fromStdString((dir / "tessaro.ini").string());
  BufferConsole console;
  {
    qt::QtSettingsStore store(std::make_unique<QSettings>(ini, QSettings::IniFormat));
    test::App().SetSettings(&store);
    EXPECT_FALSE(store.Value(kLayoutKey).has_value());
    qt::QtMainWindow first(test::App());
    TForm1 form(test::App(), first, console);
    // Never saved: the design place (the offscreen screen is small).
    EXPECT_EQ(first.GetBounds(), kFormBounds);
    first.SetBounds({30, 40, 640, 450});
    form.Stoppen();
  }
  {
    qt::QtSettingsStore store(std::make_unique<QSettings>(ini, QSettings::IniFormat));
    test::App().SetSettings(&store);
    ASSERT_TRUE(store.Value(kLayoutKey).has_value());
    qt::QtMainWindow second(test::App());
    TForm1 form(test::App(), second, console);
    EXPECT_EQ(second.GetBounds(), (ui::Bounds{30, 40, 640, 450}));
    // Text that is no layout is ignored.
    second.RestoreLayout("not a layout");
    EXPECT_EQ(second.GetBounds(), (ui::Bounds{30, 40, 640, 450}));
  }
  test::App().SetSettings(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace tessaro
