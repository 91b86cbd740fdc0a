// The result drawing: kept pieces owner group by owner group in a cycle of
// three colours, the fitted card model over each card in black, and the
// grid dots on the shown picture, crosses at the cells decided punched.
#include "base/rounding.h"
#include "reading/card_marks.h"
#include "reading/pipeline.h"
#include "shape/grid.h"

namespace tessaro {

namespace {
constexpr Colour kColourCycle[4] = {0, kRed, kLime, kBlue};  // positions 1..3

int32_t RoundCoordinate(double v) {
  // Coordinates far outside any picture are clamped so that drawing skips them.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int32_t>(RoundHalfEven(v));
}
}  // namespace

Colour ReadingPipeline::NextColour() {
  ColourIndex = (ColourIndex % 3) + 1;
  return kColourCycle[ColourIndex];
}

void ReadingPipeline::ClearResultBitmap() {
  ResultBitmap.SetSize(scan.ScanWidth, scan.ScanHeight);
  ResultBitmap.FillRect(0, 0, ResultBitmap.Width(), ResultBitmap.Height(), kWhite);
}

void DrawPolygon(const Jordan& polygon, Raster& bitmap, Colour colour) {
  if (polygon.empty()) return;
  bitmap.SetPenColour(colour);
  bitmap.MoveTo(RoundCoordinate(polygon.back().x), RoundCoordinate(polygon.back().y));
  for (const RealPoint& p : polygon) bitmap.LineTo(RoundCoordinate(p.x), RoundCoordinate(p.y));
}

void ReadingPipeline::DrawResult() {
  ClearResultBitmap();
  const int32_t n = store.PieceCount();
  if (n >= 1 && OwnerOrder.size() > static_cast<size_t>(n) &&
      PieceOwner.size() > static_cast<size_t>(n)) {
    int32_t previous = OwnerOrder[1];
    Colour colour = NextColour();
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t current = OwnerOrder[k];
      if (!store.IsDiscarded(current)) {
        if (PieceOwner[previous] < PieceOwner[current]) colour = NextColour();
        store.DrawPiece(ResultBitmap, current, colour);
        if (PieceOwner[current] == current) {
          const int32_t k = CandidatePosition(current);
          if (k > 0)
            DrawPolygon(CardModel.ModelOutline(CardOutlineMoments[k], CardPoses[k]), ResultBitmap,
                        kBlack);
        }
      }
      previous = current;
    }
  }
  picture_.ShowRaster(ResultBitmap);
  GridShown = false;  // the dots were on the picture just replaced
}

void ReadingPipeline::DrawGrid(Colour colour) {
  DrawGridDots({GridOrigin, ColumnStep, RowStep}, GridCells, colour, picture_);
}

}  // namespace tessaro
