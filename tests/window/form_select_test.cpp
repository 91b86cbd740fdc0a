// The real window after Process: Select arms the mouse, clicks that miss or
// do not count, clicks that read a card (its text in the status line, its
// grid dots on the picture), a second card, and a card scanned face up.
#include <cmath>

#include "form_fixture.h"
#include "reading/pipeline.h"

namespace tessaro {
namespace {

using test::FormTest;
using test::MmToPixel;
using test::Pad72;

constexpr double kDpi = 120.0;
constexpr double kCardHeightMm = 3.25 * 25.4;

struct Dot {
  int32_t x, y;
};

// The 80 x 12 grid dots of the card shown, rounded as they are drawn.
std::vector<Dot> GridDots(const std::optional<ScanCard>& card) {
  std::vector<Dot> dots;
  if (!card) return dots;
  struct {
    RealPoint GridOrigin, ColumnStep, RowStep;
  } const p{card->grid.origin, card->grid.columnStep, card->grid.rowStep};
  for (int i = 0; i < 80; ++i)
    for (int j = 0; j < 12; ++j)
      dots.push_back({static_cast<int32_t>(
                          std::nearbyint((i * p.ColumnStep.x + p.GridOrigin.x) + j * p.RowStep.x)),
                      static_cast<int32_t>(std::nearbyint((i * p.ColumnStep.y + p.GridOrigin.y) +
                                                          j * p.RowStep.y))});
  return dots;
}

int32_t DotsOfColour(const Raster& picture, const std::vector<Dot>& dots, Colour colour) {
  int32_t n = 0;
  for (const Dot& d : dots) n += picture.Pixel(d.x, d.y) == colour ? 1 : 0;
  return n;
}

class SelectTest : public FormTest {
 protected:
  void ProcessPage(const punch::PageSpec& processed) {
    page = processed;
    OpenFile(WritePage("deck.bmp", page));
    form->Process1.Click();
    FinishWork();
    ASSERT_TRUE(form->Select1.Enabled()) << console.Text();
  }
  int32_t CardX(size_t i) const { return MmToPixel(page.cards.at(i).centreXmm, kDpi); }
  int32_t CardY(size_t i) const { return MmToPixel(page.cards.at(i).centreYmm, kDpi); }

  punch::PageSpec page;
};

TEST_F(SelectTest, ClicksPickCardsAndReadTheirText) {
  const std::vector<std::string> lines = {
      Pad72("      PROGRAM WINDOW(INPUT, OUTPUT); X = Y * 2 + 1"),
      Pad72("SECOND CARD 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
  ProcessPage(punch::DeckPage(lines, kDpi));
  const Raster drawing = window->Image().Picture();

  // Not armed yet: a left click on a card does nothing.
  Press(Qt::LeftButton, CardX(0), CardY(0));
  ExpectStatus(kBlack, "");
  EXPECT_EQ(window->Image().Picture().Pixels(), drawing.Pixels());

  // Select by its accelerator keys: the hint box once, the hand pointer.
  Accelerate(Qt::Key_E, Qt::Key_S);
  ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Select Card Image with Mouse");
  EXPECT_EQ(dialogs.MessageBoxes()[0].caption, "Select");
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/true);
  ExpectImageCursor(ui::ImageCursor::HandPoint);

  // Clicks that do not count while armed: another button, x at the scan's
  // width; a click between the cards misses and keeps the selection armed.
  Press(Qt::RightButton, CardX(0), CardY(0));
  Press(Qt::MiddleButton, CardX(0), CardY(0));
  ExpectStatus(kBlack, "");
  form->Kiezen(ui::MouseButton::Left, form->OpenPage()->width, CardY(0));
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/true);
  const int32_t between =
      MmToPixel(page.cards[0].centreYmm + kCardHeightMm / 2 + punch::kDeckMarginMm / 2, kDpi);
  Press(Qt::LeftButton, CardX(0), between);
  ExpectStatus(kRed, "Now click ON punchcard");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/true);
  ExpectImageCursor(ui::ImageCursor::HandPoint);
  EXPECT_EQ(window->Image().Picture().Pixels(), drawing.Pixels());

  // A click on the first card reads it; its grid dots are drawn in black.
  Press(Qt::LeftButton, CardX(0) + 40, CardY(0) + 7);
  ExpectStatus(kBlack, lines[0]);
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  ExpectImageCursor(ui::ImageCursor::Default);
  ExpectWindowCursorDefault();
  const std::vector<Dot> firstDots = GridDots(form->ShownCard());
  const Raster firstRead = window->Image().Picture();
  EXPECT_EQ(DotsOfColour(firstRead, firstDots, kBlack), 960);
  EXPECT_EQ(form->ResultDrawing.Render().Pixels(),
            drawing.Pixels());  // the dots are on the shown copy only
  Screenshot("card-read");

  // Not armed after a read: another click changes nothing.
  Press(Qt::LeftButton, CardX(1), CardY(1));
  ExpectStatus(kBlack, lines[0]);

  // Select again (no second box), then the second card: the first card's
  // dots are painted white, the second card's drawn black.
  form->Select1.Click();
  EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/true);
  ExpectImageCursor(ui::ImageCursor::HandPoint);
  Press(Qt::LeftButton, CardX(1), CardY(1));
  ExpectStatus(kBlack, lines[1]);
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  const Raster secondRead = window->Image().Picture();
  EXPECT_EQ(DotsOfColour(secondRead, firstDots, kWhite), 960);
  EXPECT_EQ(DotsOfColour(secondRead, GridDots(form->ShownCard()), kBlack), 960);

  // Open from Card read shows the scan again (no dots) and returns to Scan
  // open; the next Process goes on with the colour cycle (red, lime, then blue).
  EXPECT_EQ(test::CardColours(drawing, page.cards[0], kDpi).Dominant(), kRed);
  EXPECT_EQ(test::CardColours(drawing, page.cards[1], kDpi).Dominant(), kLime);
  OpenFile("deck.bmp");
  ExpectStatus(kBlack, "");
  ExpectCommands(/*process=*/true, /*select=*/false, /*armed=*/false);
  EXPECT_EQ(DifferencesFromScan(), 0);
  form->Process1.Click();
  FinishWork();
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  const Raster redrawn = window->Image().Picture();
  EXPECT_EQ(test::CardColours(redrawn, page.cards[0], kDpi).Dominant(), kBlue);
  EXPECT_EQ(test::CardColours(redrawn, page.cards[1], kDpi).Dominant(), kRed);
  EXPECT_TRUE(dialogs.ErrorBoxes().empty());
}

TEST_F(SelectTest, CardScannedFaceUpIsRefused) {
  punch::PageSpec faceUp = punch::DeckPage({Pad72("FACE UP")}, kDpi);
  faceUp.cards[0].front = true;
  ProcessPage(faceUp);
  form->Select1.Click();
  Press(Qt::LeftButton, CardX(0), CardY(0));
  ExpectStatus(kRed, "This card should be scanned again: face up and backside down");
  ExpectCommands(/*process=*/false, /*select=*/true, /*armed=*/false);
  ExpectImageCursor(ui::ImageCursor::Default);
  ExpectWindowCursorDefault();
}

TEST_F(FormTest, ReadingOutcomesShowInTheStatusLineInTheirColours) {
  auto reading = [](CardReading::Outcome outcome) {
    CardReading r;
    r.outcome = outcome;
    return r;
  };
  CardReading known = reading(CardReading::Outcome::Decoded);
  known.text = Pad72("HELLO");
  CardReading unknown = known;
  unknown.text[4] = '?';
  unknown.unknownColumns = {5};
  CardReading refused = reading(CardReading::Outcome::Rejected);
  refused.sideWrong = true;
  CardReading missing = reading(CardReading::Outcome::CodeTableFailed);
  missing.codeTable = {CodeTableLoad::Outcome::Missing, "t.tex"};
  CardReading damaged = reading(CardReading::Outcome::CodeTableFailed);
  damaged.codeTable = {CodeTableLoad::Outcome::Damaged, "t.tex"};
  struct Case {
    const char* what;
    CardReading reading;
    Colour colour;
    std::string text;
  } cases[] = {
      {"every column known", known, kBlack, known.text},
      {"a column unknown", unknown, kRed, unknown.text},
      {"refused by the side check", refused, kRed,
       "This card should be scanned again: face up and backside down"},
      {"refused by the fit gate", reading(CardReading::Outcome::Rejected), kRed,
       "This card should be scanned again: face up and backside down"},
      {"code table missing", missing, kRed,
       "TextFile  \"t.tex\"  with punchcard specifications: missing"},
      {"code table damaged", damaged, kRed,
       "Errors in  \"t.tex\"  with supposed punchcard specifications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->Report(kBlue, "before");
    form->ReportReading(c.reading);
    ExpectStatus(c.colour, c.text);
  }
  form->Report(kBlue, "before");
  form->ReportReading(reading(CardReading::Outcome::NotACard));
  ExpectStatus(kBlue, "before");
}

// Doubt beyond unknown columns shows as a count and the reasons in red;
// unknown columns alone keep the text with its "?".
TEST_F(FormTest, DoubtShowsInTheStatusLine) {
  CardReading r;
  r.outcome = CardReading::Outcome::Decoded;
  r.text = Pad72("HEL?O");
  r.unknownColumns = {4};
  r.doubtfulColumns = {4};
  form->ReportReading(r);
  ExpectStatus(kRed, r.text);
  r.doubtfulColumns = {2, 4};
  form->ReportReading(r);
  ExpectStatus(kRed, "2 columns doubtful");
  r.doubtfulColumns = {};
  r.unknownColumns = {};
  r.orientationSure = false;
  r.doubtReasons = {CardDoubt::OrientationNotSure};
  form->ReportReading(r);
  ExpectStatus(kRed, "orientation not sure");
}

// A card cut off by the picture's edge: after the click the status line says
// in red how many columns are doubtful and why, and those columns are framed
// in orange on the shown picture (not in the result drawing).
TEST_F(SelectTest, DoubtfulColumnsAreCountedAndFramed) {
  punch::PageSpec cut = punch::DeckPage({Pad72("CUT OFF 0123456789")}, kDpi);
  cut.cards[0].centreXmm = 187.325 / 2 - 4.0;  // 4 mm past the left edge
  ProcessPage(cut);
  form->Select1.Click();
  Press(Qt::LeftButton, CardX(0) + 100, CardY(0));
  ExpectStatus(kRed, "72 columns doubtful; card touches the picture's edge");
  ASSERT_TRUE(form->ShownCard().has_value());
  EXPECT_EQ(form->ShownCard()->doubtMarks.size(), 72u);  // the framed columns
  const Raster shown = window->Image().Picture();
  int32_t orange = 0;
  for (Colour c : shown.Pixels()) orange += c == 0x0080FF ? 1 : 0;
  EXPECT_GT(orange, 0);
  const Raster drawing = form->ResultDrawing.Render();
  for (Colour c : drawing.Pixels()) ASSERT_NE(c, 0x0080FFu);
}

// The card's marks are handed to the image control as values made from the
// result (its grid, decided cells and framed columns), painted over the
// picture at the zoom shown; the next card's replace them.
TEST_F(SelectTest, CardMarksAreDrawnFromTheResult) {
  punch::PageSpec cut = punch::DeckPage({Pad72("CUT OFF 0123456789"), Pad72("WHOLE")}, kDpi);
  cut.cards[0].centreXmm = 187.325 / 2 - 4.0;  // 4 mm past the left edge
  ProcessPage(cut);
  const std::vector<ScanCard>& cards = form->OpenPage()->cards;
  ASSERT_EQ(cards.size(), 2u);
  for (size_t k : {size_t{0}, size_t{1}, size_t{0}}) {
    SCOPED_TRACE(k);
    const ScanCard& card = cards[k];
    form->Select1.Click();
    const double x = card.reading.centroid.x, y = card.reading.centroid.y;
    Press(Qt::LeftButton, static_cast<int>(x), static_cast<int>(y));
    ASSERT_TRUE(form->ShownCard().has_value());
    const CardMarks& marks = window->Image().Marks();
    const CardMarks expected = CardMarksOf(card.grid, card.reading.cells, card.doubtMarks);
    ASSERT_EQ(marks.dots.size(), 960u);
    int32_t punched = 0;
    for (size_t i = 0; i < marks.dots.size(); ++i) {
      EXPECT_EQ(marks.dots[i].at, expected.dots[i].at) << i;
      EXPECT_EQ(marks.dots[i].punched, expected.dots[i].punched) << i;
      punched += marks.dots[i].punched ? 1 : 0;
    }
    EXPECT_GE(punched, 10);  // the decided holes are crossed ("WHOLE" has 10)
    EXPECT_EQ(marks.frames.size(), k == 0 ? 72u : 0u);
  }
  // Painted on the screen: orange frames over the drawing at the zoom shown.
  const QImage screen = window->QtImage().Widget()->grab().toImage();
  int32_t orange = 0;
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x) orange += screen.pixel(x, y) == qRgb(255, 128, 0);
  EXPECT_GT(orange, 100);
}

}  // namespace
}  // namespace tessaro
