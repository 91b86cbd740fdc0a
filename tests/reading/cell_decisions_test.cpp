// The cell decisions of a read card: the measured fills, the rule's edge
// cases on a hand-made scan, and the crosses the drawing puts at punched cells.
#include "reading/cell_decisions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/page_drawing.h"
#include "pipeline_fixture.h"
#include "punch/punch.h"
#include "reading/read_scan.h"
#include "testsupport/read_back.h"

namespace tessaro {
namespace {

using namespace testing;

// Reads a rendered back at 150 dpi with the rig's pipeline; the scan stays
// loaded.
CardReading ReadRendered(PipelineRig& rig, const std::string& text) {
  const auto dir = ScratchDir("cells");
  const auto path = dir / "card.bmp";
  punch::WriteFileBytes(path.string(), punch::PunchPage(OneCard(text, 150, 1.0)));
  rig.pipeline.SetCodeTableName(CodeTablePath());
  EXPECT_TRUE(rig.pipeline.LoadScan(
      [&](Scan& scan) { return scan.LoadScanFile(path.string()) && scan.CheckScanHeader(); }));
  EXPECT_TRUE(rig.pipeline.TraceAndIdentify());
  for (int32_t p = 1; p <= rig.pipeline.Pieces().PieceCount(); ++p)
    if (rig.pipeline.IsAcceptedCard(p)) return rig.pipeline.ReadCard(p);
  return {};
}

TEST(CellDecisions, EveryCellOfACleanBackIsPlainlyOpenOrShut) {
  PipelineRig rig;
  const std::string text = Pad72("A1 Z9");
  const CardReading r = ReadRendered(rig, text);
  ASSERT_TRUE(r.cells.measured) << rig.console.Text();
  EXPECT_EQ(r.text, text);
  // 'A' = 12-1, '1' = 1, 'Z' = 0-9, '9' = 9: six holes.
  EXPECT_EQ(r.cells.PunchedCount(), 6);
  for (int i = 0; i < kGridColumns; ++i) {
    for (int j = 0; j < kGridRows; ++j) {
      if (r.cells.Punched(i, j)) {
        EXPECT_GT(r.cells.Fill(i, j), 0.95) << i << "," << j;
        EXPECT_EQ(r.cells.CoreFill(i, j), 1.0f);
        EXPECT_LT(r.cells.CapFill(i, j), 0.05);
      } else {
        EXPECT_LT(r.cells.Fill(i, j), 0.05) << i << "," << j;
      }
    }
  }
}

TEST(CellDecisions, ACardTooSparseForTheFitIsReadByItsHoles) {
  // Four holes in four columns leave the grid equations singular: the grid
  // stays the model's start, whose cells need not lie on the holes.
  for (const char* text : {"A", "0123"}) {
    PipelineRig rig;
    const CardReading r = ReadRendered(rig, Pad72(text));
    EXPECT_FALSE(r.cells.measured) << text;
    EXPECT_EQ(r.text, Pad72(text)) << rig.console.Text();
  }
}

TEST(CellDecisions, TheDrawingCrossesPunchedCellsAndErasesThemWithTheGrid) {
  const auto path = ScratchDir("cells-drawn") / "card.bmp";
  punch::WriteFileBytes(path.string(),
                        punch::PunchPage(OneCard(Pad72("A1 Z9 HELLO WORLD"), 150, 1.0)));
  ScanReadOptions options;
  options.codeTable = CodeTablePath();
  options.draw = true;
  ScanResult result = ReadScan(path.string(), options, Trace());
  ASSERT_EQ(result.pages.size(), 1u);
  ScanPage& page = result.pages[0];
  ASSERT_EQ(page.cards.size(), 1u);
  ASSERT_TRUE(page.cards[0].reading.cells.measured);
  ColourCycle colours;
  Raster drawing = PageDrawing(page, colours);
  const CardGrid& grid = page.cards[0].grid;
  auto at = [&](int i, int j, int dx, int dy) {
    const double x = grid.origin.x + i * grid.columnStep.x + j * grid.rowStep.x;
    const double y = grid.origin.y + i * grid.columnStep.y + j * grid.rowStep.y;
    return drawing.Pixel(static_cast<int32_t>(std::lround(x)) + dx,
                         static_cast<int32_t>(std::lround(y)) + dy);
  };
  // Card column 1 is grid column 79; row 12 is row index 11, row 1 index 8.
  for (int j : {11, 8}) {
    EXPECT_EQ(at(79, j, 0, 2), kBlack);
    EXPECT_EQ(at(79, j, -2, 0), kBlack);
  }
  EXPECT_EQ(at(79, 10, 0, 0), kBlack);  // row 11: a dot, not a cross
  EXPECT_NE(at(79, 10, 0, 2), kBlack);
  // Reading the card again erases the old grid first and draws it anew.
  ASSERT_EQ(page.drawn.cards.size(), 1u);
  page.drawn.cards.push_back(page.drawn.cards.front());
  drawing = PageDrawing(page, colours);
  EXPECT_EQ(at(79, 11, 0, 2), kBlack);
}

// A hand-made scan: white card with black rectangles, an unturned grid of
// 10 x 20 pixel steps (hole rectangle 6.3 x 10 pixels).
class HandMadeScan {
 public:
  HandMadeScan() : scan_(console_) {}
  // paint(x, y) true = black.
  template <typename F>
  const Scan& Make(F paint) {
    const int w = 820, h = 260;
    Bitmap pixels(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.SetPixel(x, y, paint(x, y));
    scan_.LoadBitmap(std::move(pixels), 5906);
    EXPECT_TRUE(scan_.CheckScanHeader());
    return scan_;
  }

 private:
  const Trace console_;
  Scan scan_;
};

struct RuleCase {
  const char* name;
  int left, top, right, bottom;  // black box around cell (3, 4), whose centre is (35, 90)
  bool punched;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

const RuleCase kRules[] = {
    {"HoleOfTheRectangle", 32, 85, 38, 95, true},
    {"HoleTouchedByPrintAbove", 32, 60, 38, 95, true},   // one cap black
    {"StrokeThroughTheColumn", 32, 60, 38, 120, false},  // both caps black
    {"BlobOverTheCell", 25, 80, 45, 100, false},         // both flanks black
    {"HoleLowerThanHalf", 32, 85, 38, 89, false},
    {"RingWithAWhiteMiddle", 0, 0, 0, 0, false},
};

class Rule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rule, DecidesTheCell) {
  const RuleCase& c = GetParam();
  HandMadeScan maker;
  const bool ring = c.right == 0;
  const Scan& scan = maker.Make([&](int x, int y) {
    if (ring)
      return x >= 32 && x < 38 && y >= 85 && y < 95 && !(x >= 34 && x < 36 && y >= 88 && y < 92);
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
  });
  const CellDecisions cells = DecideCells(scan, {5, 10}, {10, 0}, {0, 20});
  ASSERT_TRUE(cells.measured);
  EXPECT_EQ(cells.Punched(3, 4), c.punched)
      << "fill " << cells.Fill(3, 4) << " core " << cells.CoreFill(3, 4) << " cap "
      << cells.CapFill(3, 4);
  EXPECT_EQ(cells.PunchedCount(), c.punched ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, Rule, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellDecisions, ParallelStepsMeasureNothing) {
  HandMadeScan maker;
  const Scan& scan = maker.Make([](int, int) { return false; });
  EXPECT_FALSE(DecideCells(scan, {5, 10}, {10, 0}, {20, 0}).measured);
  EXPECT_TRUE(DecideCells(scan, {5, 10}, {10, 0}, {0, 20}).measured);
}

}  // namespace
}  // namespace tessaro
