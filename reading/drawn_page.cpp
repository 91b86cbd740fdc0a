#include "reading/drawn_page.h"

#include "shape/grid.h"

namespace tessaro {

namespace {

// The node cycle of a piece from its first node (PieceStore stores doubled
// coordinates, never negative, so halving is plain division).
std::vector<IntPoint> PieceOutline(const PieceStore& store, int32_t piece) {
  std::vector<IntPoint> points;
  const int32_t s = store.Pieces[static_cast<size_t>(piece)];
  const auto at = [&](int32_t node) {
    const ContourNode& n = store.Nodes[static_cast<size_t>(node)];
    return IntPoint{n.x / 2, n.y / 2};
  };
  points.push_back(at(s));
  for (int32_t c = store.Nodes[static_cast<size_t>(s)].next; c != s;
       c = store.Nodes[static_cast<size_t>(c)].next)
    points.push_back(at(c));
  return points;
}

}  // namespace

std::vector<DrawnPiece> DrawnPieces(const ReadingPipeline& pipeline) {
  std::vector<DrawnPiece> pieces;
  const PieceStore& store = pipeline.Pieces();
  const int32_t n = store.PieceCount();
  if (n < 1 || pipeline.OwnerOrder.size() <= static_cast<size_t>(n) ||
      pipeline.PieceOwner.size() <= static_cast<size_t>(n))
    return pieces;
  // A new colour where the owner grows from the piece before in the owner
  // order, whether that piece was kept or not.
  int32_t previous = pipeline.OwnerOrder[1];
  int32_t group = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t current = pipeline.OwnerOrder[i];
    if (!store.IsDiscarded(current)) {
      if (pipeline.PieceOwner[previous] < pipeline.PieceOwner[current]) ++group;
      DrawnPiece piece;
      piece.piece = current;
      piece.colourGroup = group;
      piece.outline = PieceOutline(store, current);
      if (pipeline.PieceOwner[current] == current) {
        const int32_t k = pipeline.CandidatePosition(current);
        if (k > 0)
          piece.modelOutline =
              pipeline.CardModel.ModelOutline(pipeline.CardOutlineMoments[k], pipeline.CardPoses[k]);
      }
      pieces.push_back(std::move(piece));
    }
    previous = current;
  }
  return pieces;
}

std::vector<int32_t> DoubtMarksOf(const CardReading& reading) {
  std::vector<int32_t> marks;
  marks.reserve(reading.doubtfulColumns.size());
  for (int32_t k : reading.doubtfulColumns) marks.push_back(kGridColumns + 1 - k);
  return marks;
}

}  // namespace tessaro
