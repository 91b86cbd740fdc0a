// The image control of the Qt main window: pictures from a Raster or a
// two-colour bitmap file, single pixels, cursor, and mouse presses reported
// in the picture's own pixels also when the picture is scrolled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <fstream>
#include <memory>
#include <tuple>
#include <vector>

#include "base/trace.h"
#include "base/errors.h"
#include "image/scan.h"
#include "platform/qt/colour_convert.h"
#include "platform/qt/qt_main_window.h"
#include "testsupport/scripted_dialogs.h"
#include "window_support.h"

namespace tessaro {
namespace {

using qt::QtMainWindow;

struct Press {
  ui::MouseButton button;
  int32_t x;
  int32_t y;
  friend bool operator==(const Press&, const Press&) = default;
};

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QtMainWindow>(test::App());
    image = &window->Image();
    image->SetOnMouseDown([this](ui::MouseButton button, int32_t x, int32_t y) {
      presses.push_back({button, x, y});
    });
  }

  static void ExpectSame(const Raster& actual, const Raster& expected) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(actual.Pixels(), expected.Pixels());
  }

  std::unique_ptr<QtMainWindow> window;
  ui::ImageView* image = nullptr;
  std::vector<Press> presses;
};

TEST(ColourConvert, RedAndBlueSwapBothWays) {
  EXPECT_EQ(qt::ToQRgb(kRed), 0xFFFF0000u);
  EXPECT_EQ(qt::ToQRgb(kBlue), 0xFF0000FFu);
  EXPECT_EQ(qt::ToQRgb(0x00123456), 0xFF563412u);
  EXPECT_EQ(qt::ToColour(0xFF563412u), 0x00123456u);
  EXPECT_EQ(qt::ToColour(qt::ToQRgb(kLime)), kLime);
}

TEST_F(ImageViewTest, StartsAtItsDesignSizeWithoutPicture) {
  EXPECT_EQ(image->Width(), 692);
  EXPECT_EQ(image->Height(), 417);
  EXPECT_EQ(image->Picture().Width(), 0);
  EXPECT_EQ(image->Cursor(), ui::ImageCursor::Default);
}

TEST_F(ImageViewTest, ShowsACopyOfTheRasterAtItsSize) {
  Raster picture(3, 2, kWhite);
  picture.SetPixel(0, 0, kRed);
  picture.SetPixel(2, 0, kBlue);
  picture.SetPixel(1, 1, 0x00123456);
  image->ShowRaster(picture);
  picture.SetPixel(0, 1, kLime);  // a copy: later drawing does not reach the screen

  const Raster shown = image->Picture();
  ASSERT_EQ(shown.Width(), 3);
  ASSERT_EQ(shown.Height(), 2);
  EXPECT_EQ(shown.Pixel(0, 0), kRed);
  EXPECT_EQ(shown.Pixel(2, 0), kBlue);
  EXPECT_EQ(shown.Pixel(1, 1), 0x00123456u);
  EXPECT_EQ(shown.Pixel(0, 1), kWhite);
  EXPECT_EQ(image->Width(), 692);  // the control keeps its own size

  // What reaches the screen: the picture at the top left, unscaled.
  image->SetSize(3, 2);
  const QImage grabbed = window->QtImage().Widget()->grab().toImage();
  ASSERT_EQ(grabbed.width(), 3);
  EXPECT_EQ(grabbed.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(grabbed.pixel(2, 0), 0xFF0000FFu);
}

TEST_F(ImageViewTest, SetPixelChangesTheShownPictureAndSkipsOutside) {
  image->ShowRaster(Raster(4, 3, kWhite));
  Raster expected(4, 3, kWhite);
  const std::vector<std::tuple<int32_t, int32_t, Colour>> dots = {
      {0, 0, kRed},   {3, 2, kBlue},  {2, 1, kLime},  {-1, 0, kBlack},
      {4, 0, kBlack}, {0, 3, kBlack}, {0, -1, kBlack}};
  for (const auto& [x, y, colour] : dots) {
    image->SetPixel(x, y, colour);
    expected.SetPixel(x, y, colour);
  }
  ExpectSame(image->Picture(), expected);
}

// A card's marks lie over the picture, on the screen as in Picture(), at
// any zoom; new marks replace the old, and the next picture takes them off.
TEST_F(ImageViewTest, MarksLieOverThePictureUntilTheNextOne) {
  image->ShowRaster(Raster(12, 10, kWhite));
  CardMarks marks;
  marks.dots = {{{2, 2}, false}, {{6, 5}, true}};
  marks.frames = {{RealPoint{9, 1}, RealPoint{11, 1}, RealPoint{11, 8}, RealPoint{9, 8}}};
  image->SetMarks(marks);
  Raster expected(12, 10, kWhite);
  expected.SetPixel(2, 2, kBlack);
  for (int32_t d = -2; d <= 2; ++d) {
    expected.SetPixel(6 + d, 5, kBlack);
    expected.SetPixel(6, 5 + d, kBlack);
  }
  for (int32_t y = 1; y <= 8; ++y) {
    expected.SetPixel(9, y, kDoubtColour);
    expected.SetPixel(11, y, kDoubtColour);
  }
  for (int32_t x = 9; x <= 11; ++x) {
    expected.SetPixel(x, 1, kDoubtColour);
    expected.SetPixel(x, 8, kDoubtColour);
  }
  ExpectSame(image->Picture(), expected);
  for (double zoom : {1.0, 2.0}) {
    image->SetZoom(zoom);
    const QImage screen = window->QtImage().Widget()->grab().toImage();
    // The screen pixel at the middle of picture pixel (x, y).
    const auto at = [&](int32_t x, int32_t y) {
      return screen.pixel(static_cast<int>((x + 0.5) * zoom), static_cast<int>((y + 0.5) * zoom));
    };
    EXPECT_EQ(at(7, 5), 0xFF000000u) << zoom;  // the cross's arm
    EXPECT_EQ(at(10, 1), 0xFFFF8000u) << zoom;  // the frame's top
    EXPECT_EQ(at(4, 4), 0xFFFFFFFFu) << zoom;
  }
  image->SetZoom(1.0);
  marks.frames.clear();
  image->SetMarks(marks);
  EXPECT_EQ(image->Picture().Pixel(10, 1), kWhite);
  image->ShowRaster(Raster(12, 10, kWhite));
  EXPECT_TRUE(image->Marks().Empty());
  ExpectSame(image->Picture(), Raster(12, 10, kWhite));
}

TEST_F(ImageViewTest, SetPixelWithoutPictureDoesNothing) {
  image->SetPixel(0, 0, kRed);
  EXPECT_EQ(image->Picture().Width(), 0);
}

TEST_F(ImageViewTest, LoadsATwoColourBitmap) {
  // 13 x 5: a white frame with a black centre; 13 bits make the rows padded.
  const int32_t width = 13;
  const int32_t height = 5;
  std::vector<bool> white(width * height, true);
  Raster expected(width, height, kWhite);
  for (int32_t y = 1; y < height - 1; ++y)
    for (int32_t x = 1; x < width - 1; ++x) {
      white[static_cast<size_t>(y * width + x)] = false;
      expected.SetPixel(x, y, kBlack);
    }
  white[static_cast<size_t>(2 * width + 6)] = true;  // a white dot in the centre
  expected.SetPixel(6, 2, kWhite);
  const std::string path = test::BuildPath("window_test_scan.bmp");
  test::WriteMonoBmp(path, width, height, white);

  image->LoadPicture(path);
  ExpectSame(image->Picture(), expected);
  image->SetPixel(6, 2, kRed);  // a loaded picture takes colour dots
  EXPECT_EQ(image->Picture().Pixel(6, 2), kRed);
}

TEST_F(ImageViewTest, ShowsAScanInBlackAndWhiteAndSmallerInGrey) {
  // 70 pixels: the rows cross a word of the bitmap. Rows 0 and 1 black
  // where x % 3 == 0, rows 2 and 3 white.
  const int32_t width = 70, height = 4;
  Bitmap pixels(width, height);
  Raster expected(width, height, kWhite);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < width; x += 3) {
      pixels.SetPixel(x, y, true);
      expected.SetPixel(x, y, kBlack);
    }
  const Trace quiet;
  Scan scan(quiet);
  scan.LoadBitmap(pixels, 5906.0);
  ASSERT_TRUE(scan.CheckScanHeader());
  image->ShowScan(scan);
  ExpectSame(image->Picture(), expected);

  image->SetSize(width, height);
  const QImage full = window->QtImage().Widget()->grab().toImage();
  ASSERT_GE(full.width(), width);
  for (int32_t x = 0; x < width; ++x)
    EXPECT_EQ(full.pixel(x, 0), x % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu) << x;

  // At half size each screen pixel is the white share of the 2 x 2 it covers.
  image->SetZoom(0.5);
  const QImage half = window->QtImage().Widget()->grab().toImage();
  ASSERT_GE(half.width(), width / 2);
  for (int32_t c = 0; c < width / 2; ++c) {
    const int whiteColumns = ((2 * c) % 3 != 0) + ((2 * c + 1) % 3 != 0);
    const int share = 255 * (2 * whiteColumns) / 4;  // of 4 pixels, two rows each
    EXPECT_EQ(qGray(half.pixel(c, 0)), share) << c;
    EXPECT_EQ(qGray(half.pixel(c, 1)), 255) << c;
  }
}

TEST_F(ImageViewTest, UnloadablePictureThrowsAndKeepsTheShownOne) {
  image->ShowRaster(Raster(2, 2, kLime));
  const std::string garbage = test::BuildPath("window_test_garbage.bmp");
  {
    std::ofstream file(garbage, std::ios::binary);
    file << "BM this is no picture";
  }
  for (const std::string& name : {test::BuildPath("window_test_missing.bmp"), garbage}) {
    try {
      image->LoadPicture(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const IoError& error) {
      EXPECT_EQ(error.File(), name);
      EXPECT_FALSE(error.SystemText().empty());
    }
  }
  ExpectSame(image->Picture(), Raster(2, 2, kLime));
}

TEST_F(ImageViewTest, CursorDefaultAndHandPointer) {
  QWidget* widget = window->QtImage().Widget();
  image->SetCursor(ui::ImageCursor::HandPoint);
  EXPECT_EQ(image->Cursor(), ui::ImageCursor::HandPoint);
  EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
  image->SetCursor(ui::ImageCursor::Default);
  EXPECT_EQ(image->Cursor(), ui::ImageCursor::Default);
  EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor));  // inherits the window's
}

TEST_F(ImageViewTest, NegativeSizeCountsAsZero) {
  image->SetSize(-5, 7);
  EXPECT_EQ(image->Width(), 0);
  EXPECT_EQ(image->Height(), 7);
}

// Presses go through the window as a user's would, so Qt finds the widget
// under the point; the report must be in picture pixels whatever the scroll.
TEST_F(ImageViewTest, MousePressesReportPicturePixelsAfterScrolling) {
  const int32_t width = 1500;
  const int32_t height = 1200;
  image->SetSize(width, height);
  image->ShowRaster(Raster(width, height, kWhite));
  window->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Widget()));

  QScrollArea* area = window->QtImage().ScrollArea();
  QWidget* widget = window->QtImage().Widget();
  QWindow* handle = window->Widget()->windowHandle();
  auto pressAt = [&](int32_t x, int32_t y, Qt::MouseButton button) {
    const QPoint inWindow = widget->mapTo(window->Widget(), QPoint(x, y));
    ASSERT_EQ(window->Widget()->childAt(inWindow), widget)
        << "pixel " << x << "," << y << " not visible";
    QTest::mouseClick(handle, button, Qt::NoModifier, inWindow);
  };

  pressAt(5, 7, Qt::LeftButton);
  area->horizontalScrollBar()->setValue(700);
  area->verticalScrollBar()->setValue(600);
  QApplication::processEvents();
  ASSERT_EQ(area->horizontalScrollBar()->value(), 700);
  ASSERT_EQ(area->verticalScrollBar()->value(), 600);
  pressAt(1000, 900, Qt::LeftButton);
  pressAt(1250, 950, Qt::RightButton);
  pressAt(750, 650, Qt::MiddleButton);

  const std::vector<Press> expected = {{ui::MouseButton::Left, 5, 7},
                                       {ui::MouseButton::Left, 1000, 900},
                                       {ui::MouseButton::Right, 1250, 950},
                                       {ui::MouseButton::Middle, 750, 650}};
  EXPECT_EQ(presses, expected);
}

TEST_F(ImageViewTest, ExceptionInMouseHandlerIsShownAsError) {
  ui::ScriptedDialogs dialogs;
  test::App().SetDialogs(&dialogs);
  image->SetOnMouseDown([](ui::MouseButton, int32_t x, int32_t y) {
    throw std::runtime_error("click at " + std::to_string(x) + "," + std::to_string(y));
  });
  QTest::mouseClick(window->QtImage().Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
  test::App().SetDialogs(nullptr);
  EXPECT_EQ(dialogs.ErrorBoxes(), std::vector<std::string>{"click at 3,4"});
}

}  // namespace
}  // namespace tessaro
