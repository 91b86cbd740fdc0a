/*
 * Turns the identified pieces into strokes, one for each kept piece in OwnerOrder, with the fitted
 * card model in black right after the piece that owns it. Contour nodes are halved to pixels,
 * model points rounded. Colours come from the pipeline's own cycle, so a call changes the pipeline
 * and a second one may colour the same shapes differently.
 */
#include "reading/result_outlines.h"

#include "base/rounding.h"

namespace tessaro {

namespace {

// As the raster drawing rounds: half to even, far-away points clamped.
int32_t Round(double v) {
  // Written as a negation so that NaN ends here too: casting NaN or a value beyond int32_t is
  // undefined.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int32_t>(RoundHalfEven(v));
}

// PieceStore::DrawPiece: from the piece's first node along the cycle.
Stroke PieceStroke(const PieceStore& store, int32_t piece, Colour colour) {
  Stroke stroke{colour, {}};
  const int32_t s = store.Pieces[static_cast<size_t>(piece)];
  const auto at = [&](int32_t node) {
    const ContourNode& n = store.Nodes[static_cast<size_t>(node)];
    return IntPoint{n.x / 2, n.y / 2};  // doubled coordinates, never negative
  };
  stroke.points.push_back(at(s));
  // Relies on next forming a closed ring, as only coming back to s ends the loop. A lone node
  // gives one point.
  for (int32_t c = store.Nodes[static_cast<size_t>(s)].next; c != s;
       c = store.Nodes[static_cast<size_t>(c)].next)
    stroke.points.push_back(at(c));
  return stroke;
}

// DrawPolygon: closed, from the last point to the first, then on.
Stroke PolygonStroke(const Jordan& polygon, Colour colour) {
  Stroke stroke{colour, {}};
  if (polygon.empty()) return stroke;
  stroke.points.reserve(polygon.size() + 1);
  // Points A, B, C become C, A, B, C, hence the one extra place reserved.
  stroke.points.push_back({Round(polygon.back().x), Round(polygon.back().y)});
  for (const RealPoint& p : polygon) stroke.points.push_back({Round(p.x), Round(p.y)});
  return stroke;
}

}  // namespace

VectorDrawing ResultOutlines(ReadingPipeline& pipeline) {
  VectorDrawing drawing;
  drawing.width = pipeline.scan.ScanWidth;
  drawing.height = pipeline.scan.ScanHeight;
  PieceStore& store = pipeline.store;
  const int32_t n = store.PieceCount();
  // Both arrays are indexed from 1, so n pieces need n + 1 entries. Returning here leaves the
  // colour cycle unmoved.
  if (n < 1 || pipeline.OwnerOrder.size() <= static_cast<size_t>(n) ||
      pipeline.PieceOwner.size() <= static_cast<size_t>(n))
    return drawing;
  int32_t previous = pipeline.OwnerOrder[1];
  Colour colour = pipeline.NextColour();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t current = pipeline.OwnerOrder[i];
    if (!store.IsDiscarded(current)) {
      // With no piece discarded, owners 2, 2, 5 give two strokes in one colour and the third in
      // the next.
      if (pipeline.PieceOwner[previous] < pipeline.PieceOwner[current])
        colour = pipeline.NextColour();
      drawing.strokes.push_back(PieceStroke(store, current, colour));
      if (pipeline.PieceOwner[current] == current) {
        const int32_t k = pipeline.CandidatePosition(current);
        if (k > 0)
          drawing.strokes.push_back(
              PolygonStroke(pipeline.CardModel.ModelOutline(pipeline.CardOutlineMoments[k],
                                                            pipeline.CardPoses[k]),
                            kBlack));
      }
    }
    previous = current;
  }
  return drawing;
}

}  // namespace tessaro
