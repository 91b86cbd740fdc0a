/*
 * Takes a loaded scan through tracing to identified cards and answers lookups on the result.
 * TraceAndIdentify fills the piece store and goes on to IdentifyCards only when the trace stayed
 * within its budget. The lookups read arrays indexed either by piece number or by candidate
 * position, and answer zero or an empty value for a piece they do not cover.
 */
#include "reading/pipeline.h"

#include "image/trace_budget.h"
#include "shape/contour.h"

namespace tessaro {

// scan and store are declared before trace_ and so built first; they take the parameter because
// trace_ is not yet initialised.
ReadingPipeline::ReadingPipeline(Trace trace, PipelineOptions options)
    : scan(trace), store(trace), trace_(trace), options_(options) {
  CodeTable[0] = "?";
}

void ReadingPipeline::Release() {
  store.FreeScan(scan);
}

bool ReadingPipeline::TracePieces() {
  try {
    store.ContourScan(scan, yield_);
  } catch (const TooManyPiecesError&) {
    return false;
  }
  return true;
}

Identification ReadingPipeline::TraceAndIdentify() {
  if (!TracePieces()) {
    Identification none;
    none.outcome = Identification::Outcome::TooManyPieces;
    return none;
  }
  return IdentifyCards();
}

ShapeMoments ReadingPipeline::PieceOutlineMoments(int32_t p) const {
  if (p < 1 || static_cast<size_t>(p) >= PieceMoments.size()) return {};
  return PieceMoments[static_cast<size_t>(p)];
}

int32_t ReadingPipeline::OwnerOf(int32_t p) const {
  if (p < 0 || static_cast<size_t>(p) >= PieceOwner.size()) return 0;
  return PieceOwner[static_cast<size_t>(p)];
}

CornerScores ReadingPipeline::CardCorners(int32_t card) const {
  const int32_t position = CandidatePosition(card);
  if (position == 0) return {};
  Contour contour;
  contour.AssignPolygon(store.PiecePolygon(card));
  // Moments and poses go by candidate position, not piece number: if SortedPieces[2] is 7, card 7
  // uses entry 2.
  contour.AreaMoments = CardOutlineMoments[static_cast<size_t>(position)];
  return ScoreCorners(CardModel, CardPoses[static_cast<size_t>(position)], contour);
}

int32_t ReadingPipeline::CandidatePosition(int32_t piece) const {
  for (int32_t k = 1; k <= CardCandidateCount; ++k)
    if (SortedPieces[k] == piece) return k;
  return 0;
}

bool ReadingPipeline::IsAcceptedCard(int32_t piece) const {
  // The range test comes first because it guards the PieceOwner index; piece 5 owned by card 3
  // fails, since 3 is not 5.
  return piece >= 1 && piece < static_cast<int32_t>(PieceOwner.size()) &&
         !store.IsDiscarded(piece) && PieceOwner[piece] == piece;
}

int32_t ReadingPipeline::CardAt(RealPoint point) {
  int32_t chosen = 0;
  Contour work;
  const int32_t n = store.PieceCount();
  for (int32_t i = 1; i <= n; ++i) {
    // Without this test a hole numbered above its card would replace the card as the last match.
    if (!IsAcceptedCard(i)) continue;
    work.AssignPolygon(store.PiecePolygon(i));
    if (work.PointInContour(point)) chosen = i;  // the highest piece number wins
  }
  return chosen;
}

}  // namespace tessaro
