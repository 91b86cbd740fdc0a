// Open takes any picture the import decodes: a grey JPEG, a PNG dropped on
// the window, an 8-bit BMP; the status line says what the import did (in
// black); a picture of the cards' front is mirrored; the cards then read
// through Process and a click as from a two-colour scan.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "form_fixture.h"
#include "platform/qt/qt_dialogs.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::MmToPixel;
using test::Pad72;

constexpr double kDpi = 150.0;
const std::string kLine = Pad72("IMPORTED 0123456789 HELLO");

class ImportOpenTest : public FormTest {
 protected:
  // The one-card page rendered as a picture file.
  std::string WritePicture(const std::string& name, punch::PictureFormat format, bool grey,
                           bool front = false) {
    page = punch::DeckPage({kLine}, kDpi);
    page.cards[0].front = front;
    punch::PictureSpec spec;
    spec.format = format;
    spec.look.grey = grey;
    punch::WriteFileBytes(name, punch::EncodePicture(punch::RenderCoverage(page), spec));
    return name;
  }

  // Process, Select, and a click on the card (mirrored when the scan is);
  // the status line then shows the card's text in black, or what is in doubt.
  void ReadTheCard(bool mirrored, Colour colour = kBlack, const std::string& status = kLine) {
    form->Process1.Click();
    FinishWork();
    ASSERT_TRUE(form->Select1.Enabled()) << console.Text();
    form->Select1.Click();
    int32_t x = MmToPixel(page.cards[0].centreXmm, kDpi);
    // The scan read is the mirror image; the file's own picture is not.
    if (mirrored && form->ShownPicture() != TForm1::Shown::File) x = form->OpenPage()->width - 1 - x;
    Press(Qt::LeftButton, x, MmToPixel(page.cards[0].centreYmm, kDpi));
    ExpectStatus(colour, status);
  }

  void Drop(const std::string& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Widget(), &drop);
    FinishWork();
  }

  punch::PageSpec page;
};

TEST_F(ImportOpenTest, AGreyJpegIsImportedDescribedInBlackAndRead) {
  OpenFile(WritePicture("deck.jpg", punch::PictureFormat::Jpeg, /*grey=*/true));
  const std::string status = form->Edit1.Text();
  EXPECT_EQ(form->Edit1.FontColour(), kBlack);
  EXPECT_EQ(status.rfind("JPEG, threshold ", 0), 0u) << status;
  EXPECT_NE(status.find(" (otsu), 150 dpi (file), not inverted, not mirrored"), std::string::npos)
      << status;
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  ASSERT_TRUE(form->OpenedImport.has_value());
  EXPECT_TRUE(form->OpenedImport->converted);
  // The picture as the file shows it (grey), and View > Two-colour scan
  // the scan the reader traced.
  EXPECT_EQ(form->ShownPicture(), TForm1::Shown::File);
  EXPECT_EQ(window->Image().Width(), form->FilePicture()->Width());
  EXPECT_NE(DifferencesFromScan(), 0);
  Screenshot("imported-jpeg");
  form->ScanView1.Click();
  FinishWork();
  EXPECT_EQ(form->ShownPicture(), TForm1::Shown::Scan);
  EXPECT_EQ(DifferencesFromScan(), 0);
  ReadTheCard(/*mirrored=*/false);
}

TEST_F(ImportOpenTest, APictureOfTheFrontIsMirrored) {
  OpenFile(WritePicture("front.png", punch::PictureFormat::Png, /*grey=*/true, /*front=*/true));
  EXPECT_NE(form->Edit1.Text().find("not inverted, mirrored"), std::string::npos)
      << form->Edit1.Text();
  ASSERT_TRUE(form->OpenedImport.has_value());
  EXPECT_TRUE(form->OpenedImport->mirrored);
  // As tessaro-read says: a front without print and the back of a card cut
  // on the other corner are the same shape, so the side is not sure.
  ReadTheCard(/*mirrored=*/true, kRed, "orientation not sure");
  ASSERT_TRUE(form->ShownCard().has_value());
  EXPECT_EQ(form->ShownCard()->reading.text, kLine);
  EXPECT_EQ(form->ShownCard()->reading.orientation, CardOrientation::Mirrored);
}

TEST_F(ImportOpenTest, APngDroppedOnTheWindowOpensAndAnyDepthOfBmpIsImported) {
  Drop(WritePicture("dropped.png", punch::PictureFormat::Png, /*grey=*/false));
  EXPECT_EQ(form->ScanFileName, "dropped.png");
  EXPECT_EQ(form->Edit1.Text().rfind("PNG, threshold ", 0), 0u) << form->Edit1.Text();
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);

  OpenFile(WritePicture("grey.bmp", punch::PictureFormat::Bmp, /*grey=*/true));
  EXPECT_EQ(form->Edit1.Text().rfind("BMP, threshold ", 0), 0u) << form->Edit1.Text();
  ReadTheCard(/*mirrored=*/false);

  // A proper two-colour scan after an import: read as it is, status empty.
  OpenFile(WritePage("deck.bmp", punch::DeckPage({kLine}, kDpi)));
  ExpectStatus(kBlack, "");
  EXPECT_FALSE(form->OpenedImport.has_value());
}

TEST(OpenDialogFilter, ListsEveryFormatTheImportTakesAndAllFiles) {
  test::App();
  const std::string filters = qt::QtOpenPictureDialog::NameFilters().toStdString();
  for (const char* pattern : {"*.bmp", "*.png", "*.tif", "*.tiff", "*.jpg", "*.jpeg", "*.pnm"})
    EXPECT_NE(filters.find(pattern), std::string::npos) << pattern;
  EXPECT_NE(filters.find("All files (*)"), std::string::npos);
}

}  // namespace
}  // namespace tessaro
