// The picture as the file shows it, with one vector layer over it: a card
// rendered in colour or grey (its back, its front, half turned) is opened,
// read, and its overlay checked in the file's own pixels against the
// picture itself: every crossed dot on a hole, every other dot on the card,
// the characters in the card's top margin over their columns, painted at
// two zooms; View > Two-colour scan shows the scan the reader traced; a
// corrected column loses its doubt frame at once.
#include <QImage>
#include <cmath>
#include <filesystem>

#include "form_fixture.h"
#include "reading/import/opened_picture.h"
#include "shape/grid.h"

namespace tessaro {
namespace {

using test::DropCharacterFromTable;
using test::FormTest;
using test::MmToPixel;
using test::Pad72;

constexpr double kDpi = 150.0;
const std::string kLine = Pad72("OVERLAY 0123456789 ABC");

double Tone(Colour c) {
  return 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF);
}

class PictureTest : public FormTest {
 protected:
  // A desktop's room (the offscreen screen is small): the picture beside
  // the list, as the default layout gives them on a large screen.
  void SetUp() override {
    FormTest::SetUp();
    window->SetBounds({0, 0, 1500, 860});
  }

  std::string WritePicture(const std::string& name, punch::PictureFormat format, bool colour,
                           bool front, double rotation, const std::vector<std::string>& lines) {
    page = punch::DeckPage(lines, kDpi);
    for (punch::CardSpec& card : page.cards) {
      card.front = front;
      card.rotationDeg = rotation;
    }
    punch::PictureSpec spec;
    spec.format = format;
    spec.look.grey = true;
    spec.look.colour = colour;
    punch::WriteFileBytes(name, punch::EncodePicture(punch::RenderCoverage(page), spec));
    return name;
  }

  void ReadAll() {
    form->Process1.Click();
    FinishWork();
    form->ReadAll1.Click();
    FinishWork();
    ASSERT_FALSE(form->KeptCards.empty()) << console.Text();
  }

  // Screen pixels of the colour within `radius` screen pixels of the
  // picture point at the zoom shown.
  int32_t ScreenPixelsNear(const QImage& screen, RealPoint at, double radius, QRgb colour) {
    const double zoom = window->Image().Zoom();
    const double cx = (at.x + 0.5) * zoom, cy = (at.y + 0.5) * zoom;
    int32_t count = 0;
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
      for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x)
        if (screen.valid(x, y) && screen.pixel(x, y) == colour) ++count;
    return count;
  }

  punch::PageSpec page;
};

// The table: a colour PNG of the back, a grey PNG of the front (read in
// mirror image), a colour TIFF of a card half turned.
TEST_F(PictureTest, TheFilesOwnPictureCarriesTheOverlayInItsPixels) {
  struct Case {
    const char* name;
    punch::PictureFormat format;
    bool colour, front;
    double rotation;
  };
  const Case cases[] = {
      {"back.png", punch::PictureFormat::Png, true, false, 0.0},
      {"front.png", punch::PictureFormat::Png, false, true, 0.0},
      {"turned.tif", punch::PictureFormat::Tiff, true, false, 180.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile(WritePicture(c.name, c.format, c.colour, c.front, c.rotation, {kLine}));
    ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File) << console.Text();
    ASSERT_TRUE(form->OpenedImport.has_value());
    EXPECT_EQ(form->OpenedImport->mirrored, c.front);
    // The picture shown is the file's own pixels, colour kept.
    const Raster file = import::DecodeOpenedPicture(c.name);
    const Raster shown = window->Image().Picture();
    ASSERT_EQ(shown.Width(), file.Width());
    ASSERT_EQ(shown.Height(), file.Height());
    EXPECT_TRUE(shown.Pixels() == file.Pixels());
    bool tinted = false;
    for (Colour p : file.Pixels()) tinted = tinted || (p & 0xFF) != ((p >> 16) & 0xFF);
    EXPECT_EQ(tinted, c.colour);

    ReadAll();  // Process's drawing, then the picture again with the overlay
    ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File);
    ASSERT_TRUE(form->ShownCard().has_value());
    EXPECT_EQ(form->ShownCard()->reading.text, kLine);
    const CardMarks& marks = window->Image().Marks();
    ASSERT_EQ(marks.dots.size(), 960u);
    // Crossed dots on holes (the dark ground through them), the others on
    // the card: the grid lies on the file's holes, mirrored or turned.
    int32_t crossed = 0;
    for (const GridMark& dot : marks.dots) {
      const double tone = Tone(file.Pixel(dot.at.x, dot.at.y));
      if (dot.punched) {
        ++crossed;
        EXPECT_LT(tone, 100) << dot.at.x << "," << dot.at.y;
      } else {
        EXPECT_GT(tone, 150) << dot.at.x << "," << dot.at.y;
      }
    }
    EXPECT_GE(crossed, 20);
    // The outline round the card where the page put it.
    ASSERT_EQ(marks.outlines.size(), 1u);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const RealPoint& p : marks.outlines[0]) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    EXPECT_NEAR((x0 + x1) / 2, MmToPixel(page.cards[0].centreXmm, kDpi), 3.0);
    EXPECT_NEAR((y0 + y1) / 2, MmToPixel(page.cards[0].centreYmm, kDpi), 3.0);
    // Each character over its own column, in the card's top margin (where
    // the page put the card: column 1 at the right of a back, at the left
    // of a front and of a back half turned; row 12 at the top unless turned).
    ASSERT_EQ(marks.labels.size(), 72u);
    const double inch = kDpi, cx = MmToPixel(page.cards[0].centreXmm, kDpi),
                 cy = MmToPixel(page.cards[0].centreYmm, kDpi);
    const bool leftToRight = c.front != (c.rotation != 0.0);
    const bool upright = c.rotation == 0.0;
    std::string text;
    for (size_t i = 0; i < marks.labels.size(); ++i) {
      const ColumnLabel& label = marks.labels[i];
      text += label.text;
      const double fromEdge = (0.25 + 0.087 * static_cast<double>(i)) * inch;
      const double x = leftToRight ? cx - 3.6875 * inch + fromEdge : cx + 3.6875 * inch - fromEdge;
      EXPECT_NEAR(label.at.x, x, 0.3 * 0.087 * inch) << i;
      const double edge = upright ? cy - 1.625 * inch : cy + 1.625 * inch;
      const double row12 = upright ? cy - 1.375 * inch : cy + 1.375 * inch;
      EXPECT_LT(std::abs(label.at.y - edge), 0.25 * inch) << i;
      EXPECT_LT(std::abs(label.at.y - row12), 0.25 * inch) << i;
      EXPECT_GT(Tone(file.Pixel(static_cast<int32_t>(label.at.x), static_cast<int32_t>(label.at.y))),
                150)
          << i;
      EXPECT_FALSE(label.doubtful);
    }
    EXPECT_EQ(text, kLine);
    // Painted at two zooms: the character of column 1 ('O') where its
    // label is, and the outline's colour on the screen.
    for (double zoom : {1.0, 2.0}) {
      SCOPED_TRACE(zoom);
      window->Image().SetZoom(zoom);
      window->Image().ScrollTo(static_cast<int32_t>(marks.labels[0].at.x),
                               static_cast<int32_t>(marks.labels[0].at.y));
      const QImage screen = window->QtImage().Widget()->grab().toImage();
      EXPECT_GT(ScreenPixelsNear(screen, marks.labels[0].at, marks.labels[0].height * zoom / 2,
                                 qRgb(0, 0, 0x8B)),
                3);
      EXPECT_GT(ScreenPixelsNear(screen, marks.outlines[0][0], 4, qRgb(0xFF, 0, 0xFF)), 0);
    }
    if (c.colour && !c.rotation) Screenshot("file-picture-overlay");

    // The switch: the two-colour scan the reader traced, the marks in its
    // pixels; and back.
    const CardMarks inFile = marks;
    form->ScanView1.Click();
    FinishWork();
    EXPECT_EQ(form->ShownPicture(), TForm1::Shown::Scan);
    const CardMarks kept = window->Image().Marks();
    window->Image().SetMarks({});
    EXPECT_EQ(DifferencesFromScan(), 0);
    window->Image().SetMarks(kept);
    const CardMarks& inScan = window->Image().Marks();
    ASSERT_EQ(inScan.dots.size(), 960u);
    const int32_t w = form->OpenPage()->width;
    EXPECT_EQ(inScan.dots[0].at.x, c.front ? w - 1 - inFile.dots[0].at.x : inFile.dots[0].at.x);
    form->ScanView1.Click();
    FinishWork();
    EXPECT_EQ(form->ShownPicture(), TForm1::Shown::File);
  }
}

// A click on the file's picture reads the card under it, in the file's
// pixels: the card lies at the right of a front's picture, which the scan
// read has at its left.
TEST_F(PictureTest, ClicksCountInTheFilesPixels) {
  std::string name = WritePicture("right.png", punch::PictureFormat::Png, false, true, 0.0, {kLine});
  page.widthMm += 120.0;
  page.cards[0].centreXmm += 120.0;
  punch::PictureSpec spec;
  spec.format = punch::PictureFormat::Png;
  spec.look.grey = true;
  punch::WriteFileBytes(name, punch::EncodePicture(punch::RenderCoverage(page), spec));
  OpenFile(name);
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File);
  form->Process1.Click();  // the result drawing, in the scan's pixels
  FinishWork();
  EXPECT_EQ(form->ShownPicture(), TForm1::Shown::Drawing);
  form->ScanView1.Click();  // the scan
  FinishWork();
  form->ScanView1.Click();  // the file's picture again
  FinishWork();
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File);
  form->Select1.Click();
  const int32_t x = MmToPixel(page.cards[0].centreXmm, kDpi);
  const int32_t y = MmToPixel(page.cards[0].centreYmm, kDpi);
  Press(Qt::LeftButton, x, y);
  ASSERT_TRUE(form->ShownCard().has_value()) << form->Edit1.Text();
  EXPECT_EQ(form->ShownCard()->reading.text, kLine);
  // The same point in the scan's pixels is beside the card there.
  form->Select1.Click();
  Press(Qt::LeftButton, form->OpenPage()->width - 1 - x, y);
  ExpectStatus(kRed, kClickOnCardMessage);
}

// A doubtful column is framed on the picture and its character marked;
// corrected, it loses both at once, and Undo brings them back.
TEST_F(PictureTest, ACorrectedColumnLosesItsFrameAtOnce) {
  DropCharacterFromTable('X');
  OpenFile(WritePicture("doubt.png", punch::PictureFormat::Png, true, false, 0.0,
                        {Pad72("FIRST 123"), Pad72("SECOND X")}));
  ReadAll();
  ASSERT_EQ(form->KeptCards.size(), 2u);
  window->CardList().SelectLine(1);
  form->CardLineChosen(1);
  FinishWork();
  const CardMarks before = window->Image().Marks();
  ASSERT_EQ(before.frames.size(), 1u);
  ASSERT_EQ(before.labels.size(), 72u);
  EXPECT_EQ(before.labels[7].text, "?");
  EXPECT_TRUE(before.labels[7].doubtful);
  Screenshot("doubtful-card");

  form->NextDoubtful1.Click();
  FinishWork();
  ASSERT_EQ(form->CursorColumn(), 8);
  ASSERT_FALSE(form->CommandRunning());
  EXPECT_EQ(form->ChosenCard(), 1);
  EXPECT_TRUE(form->Typed("Y"));
  FinishWork();
  const CardMarks after = window->Image().Marks();
  EXPECT_TRUE(after.frames.empty());
  EXPECT_EQ(after.labels[7].text, "Y");
  EXPECT_FALSE(after.labels[7].doubtful);
  Screenshot("column-corrected");

  form->Undo1.Click();
  EXPECT_EQ(window->Image().Marks().frames.size(), 1u);
  EXPECT_EQ(window->Image().Marks().labels[7].text, "?");
}

// A photo of a card at a slant: the reader reads it resampled straight; the
// window shows the photo itself with the card's marks mapped back onto it.
TEST_F(PictureTest, APhotoShowsWithItsOverlay) {
  const std::string photo = std::string(TESSARO_SOURCE_DIR) + "/tests/data/real-cards/wikimedia-rclass-photo.jpg";
  OpenFile(photo);
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File) << form->Edit1.Text();
  const Raster file = import::DecodeOpenedPicture(photo);
  EXPECT_EQ(window->Image().Width(), file.Width());
  ReadAll();
  ASSERT_TRUE(form->ShownCard().has_value());
  const CardMarks& marks = window->Image().Marks();
  ASSERT_EQ(marks.outlines.size(), 1u);
  // The outline and the grid lie on the photo, the crossed dots darker on
  // the whole than the dots on the card.
  for (const RealPoint& p : marks.outlines[0]) {
    EXPECT_GT(p.x, -2);
    EXPECT_LT(p.x, file.Width() + 2);
    EXPECT_GT(p.y, -2);
    EXPECT_LT(p.y, file.Height() + 2);
  }
  double punched = 0, blank = 0;
  int32_t nPunched = 0, nBlank = 0;
  for (const GridMark& dot : marks.dots) {
    const double tone = Tone(file.Pixel(dot.at.x, dot.at.y));
    (dot.punched ? punched : blank) += tone;
    ++(dot.punched ? nPunched : nBlank);
  }
  ASSERT_GT(nPunched, 0);
  EXPECT_LT(punched / nPunched + 40, blank / nBlank);
  form->FitToWindow1.Click();
  Screenshot("photo-overlay");
  window->Image().SetZoom(1.0);
  window->Image().ScrollTo(static_cast<int32_t>(marks.labels[0].at.x),
                           static_cast<int32_t>(marks.labels[0].at.y));
  Screenshot("photo-overlay-100");
}

// A folder's deck: choosing a card of another picture shows that picture as
// its file shows it, decoded then (off the window's thread), the one held
// before let go.
TEST_F(PictureTest, AFolderShowsOnePictureAtATime) {
  std::filesystem::create_directories("scans");
  WritePicture("scans/a.png", punch::PictureFormat::Png, true, false, 0.0,
               {Pad72("PICTURE A ONE"), Pad72("PICTURE A TWO")});
  const punch::PageSpec first = page;
  WritePicture("scans/b.png", punch::PictureFormat::Png, false, false, 0.0, {Pad72("PICTURE B")});
  dialogs.QueueFolder("scans");
  form->OpenFolder1.Click();
  FinishWork();
  form->ReadFolder1.Click();
  FinishWork();
  ASSERT_EQ(form->KeptCards.size(), 3u) << form->Edit1.Text();
  Screenshot("folder-deck");
  const Raster b = import::DecodeOpenedPicture("scans/b.png");
  window->CardList().SelectLine(2);
  form->CardLineChosen(2);
  FinishWork();
  EXPECT_EQ(form->FolderPicture(), 1);
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File);
  ASSERT_TRUE(form->FilePicture());
  EXPECT_TRUE(form->FilePicture()->Pixels() == b.Pixels());
  // Held by the window and the view, no one else.
  EXPECT_LE(form->FilePicture().use_count(), 2);
  ASSERT_TRUE(form->ShownCard().has_value());
  EXPECT_EQ(form->ShownCard()->reading.text, Pad72("PICTURE B"));
  EXPECT_EQ(window->Image().Marks().labels.size(), 72u);
  // And back to the first picture, its own pixels again.
  form->CardLineChosen(0);
  FinishWork();
  EXPECT_EQ(form->FolderPicture(), 0);
  EXPECT_EQ(form->FilePicture()->Height(), MmToPixel(first.heightMm, kDpi));
  EXPECT_TRUE(form->FilePicture()->Pixels() == import::DecodeOpenedPicture("scans/a.png").Pixels());
}

// Open lets the picture held go only for a picture that opens: a file that
// does not exist or is no picture leaves the one shown as it was; the next
// picture opened replaces it, and only it is held.
TEST_F(PictureTest, OpenKeepsOnePictureAndTheOneShownUntilAnotherOpens) {
  OpenFile(WritePicture("first.png", punch::PictureFormat::Png, true, false, 0.0, {kLine}));
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File);
  const std::weak_ptr<const Raster> first = form->FilePicture();
  const Raster firstShown = window->Image().Picture();
  punch::WriteFileBytes("not-a-picture.png", std::vector<uint8_t>(4000, 0x5A));
  const std::pair<std::string, std::string> refused[] = {
      {"missing.png", "does Not exist !!"}, {"not-a-picture.png", kNotProperMessage}};
  for (const auto& [name, said] : refused) {
    SCOPED_TRACE(name);
    OpenFile(name);
    ExpectStatus(kRed, name + " : " + said);
    EXPECT_EQ(form->ShownPicture(), TForm1::Shown::File);
    EXPECT_FALSE(first.expired());
    EXPECT_TRUE(window->Image().Picture().Pixels() == firstShown.Pixels());
  }
  OpenFile(WritePicture("second.png", punch::PictureFormat::Png, false, true, 0.0, {kLine}));
  ASSERT_EQ(form->ShownPicture(), TForm1::Shown::File) << form->Edit1.Text();
  EXPECT_TRUE(first.expired());
  EXPECT_LE(form->FilePicture().use_count(), 2);  // the window and the view
  EXPECT_TRUE(window->Image().Picture().Pixels() ==
              import::DecodeOpenedPicture("second.png").Pixels());
}

}  // namespace
}  // namespace tessaro
