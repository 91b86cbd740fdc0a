/*
 * Builds a page's drawing in two stages: coloured outlines as strokes, then their rendered pixels
 * with the cards' marks painted on top. PageDrawing calls PageOutlines itself, so using both on
 * one cycle object advances it twice.
 */
#include "drawing/page_drawing.h"

#include <cstddef>

#include "base/rounding.h"
#include "drawing/mark_painting.h"
#include "drawing/shown_picture.h"

namespace tessaro {

namespace {

// Half to even; coordinates far outside any picture are clamped so that
// drawing skips them.
int32_t Round(double v) {
  // Written as a negation so that NaN, which fails the comparison, is clamped here too and does
  // not reach the cast.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int32_t>(RoundHalfEven(v));
}

Stroke PolygonStroke(const Jordan& polygon, Colour colour) {
  Stroke stroke{colour, {}};
  if (polygon.empty()) return stroke;
  stroke.points.reserve(polygon.size() + 1);
  // Starting at the last point closes the shape: corners A, B, C become C, A, B, C, hence the
  // extra point reserved.
  stroke.points.push_back({Round(polygon.back().x), Round(polygon.back().y)});
  for (const RealPoint& p : polygon) stroke.points.push_back({Round(p.x), Round(p.y)});
  return stroke;
}

void DrawStroke(const Stroke& stroke, Raster& bitmap) {
  if (stroke.points.empty()) return;
  bitmap.SetPenColour(stroke.colour);
  bitmap.MoveTo(stroke.points.front().x, stroke.points.front().y);
  for (std::size_t i = 1; i < stroke.points.size(); ++i)
    bitmap.LineTo(stroke.points[i].x, stroke.points[i].y);
}

}  // namespace

VectorDrawing PageOutlines(const ScanPage& page, ColourCycle& colours) {
  VectorDrawing drawing;
  drawing.width = page.width;
  drawing.height = page.height;
  if (page.drawn.pieces.empty()) return drawing;
  Colour colour = colours.Next();
  int32_t group = 0;
  for (const DrawnPiece& piece : page.drawn.pieces) {
    // The first colour goes to group 0, and a change between neighbours takes the next: groups 0,
    // 0, 1 on a fresh cycle give red, red, lime.
    if (piece.colourGroup != group) {
      colour = colours.Next();
      group = piece.colourGroup;
    }
    drawing.strokes.push_back({colour, piece.outline});
    if (piece.modelOutline) drawing.strokes.push_back(PolygonStroke(*piece.modelOutline, kBlack));
  }
  return drawing;
}

Raster PageDrawing(const ScanPage& page, ColourCycle& colours) {
  // Returns before PageOutlines runs, so the colour cycle does not move.
  if (!page.identification) return Raster();
  RasterPicture picture(PageOutlines(page, colours).Render());
  const CardMarking* marked = nullptr;  // the card whose marks are on the picture
  for (const CardMarking& card : page.drawn.cards) {
    if (marked != nullptr) {
      DrawGridDots(marked->grid, marked->cells, kWhite, picture);
      DrawDoubtFrames(marked->grid, marked->doubtMarks, kWhite, picture);
    }
    if (!card.gridFitted) continue;
    DrawGridDots(card.fittedGrid, card.fittedCells, kBlack, picture);
    DrawDoubtFrames(card.grid, card.doubtMarks, kDoubtColour, picture);
    marked = &card;
  }
  return picture.TakePicture();
}

void DrawPolygon(const Jordan& polygon, Raster& bitmap, Colour colour) {
  // An empty polygon gives a stroke without points, which leaves even the pen colour unchanged.
  DrawStroke(PolygonStroke(polygon, colour), bitmap);
}

}  // namespace tessaro
