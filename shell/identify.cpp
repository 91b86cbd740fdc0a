// Card and hole identification: which traced pieces are cards, which are
// holes, and which card owns each hole.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numerics/format.h"
#include "numerics/sort.h"
#include "shell/pipeline.h"

namespace tessaro {

// The comparison is strict, so a difference equal to the tolerance fails, and so does a NaN on
// either side.
bool WithinTolerance(double tolerance, double modelValue, double specimenValue) {
  return std::abs(specimenValue - modelValue) < tolerance;
}

// Reads moments that must already be computed on both sides. One value out of tolerance is enough
// to reject; Area is compared with its sign.
bool ReadingPipeline::DiffersFromModel(const Contour& contour, const Ponskaart& model) const {
  const ShapeMoments& m = model.AreaMoments;
  const ShapeMoments& s = contour.AreaMoments;
  if (!WithinTolerance(model.AreaTolerance, m.Area, s.Area)) return true;
  if (!WithinTolerance(model.TraceTolerance, m.Trace, s.Trace)) return true;
  if (!WithinTolerance(model.DeterminantTolerance, m.Determinant, s.Determinant)) return true;
  return false;
}

// On a mismatch the piece dropped is the one store.LastPiece() names, not one passed in. The
// callers load contour through PiecePolygon immediately before the call, and that order must stay.
bool ReadingPipeline::MatchesModel(Contour& contour, const Ponskaart& model, bool report) {
  const int32_t p = store.LastPiece();
  contour.ComputeMoments();
  if (DiffersFromModel(contour, model)) {
    store.DiscardPiece(p);
    return false;
  }
  if (report) {
    auto row = [](const ShapeMoments& b) {
      return FormatFixed(b.Area, 15, 5) + FormatFixed(b.Trace, 15, 5) +
             FormatFixed(b.Determinant, 15, 5);
    };
    console_.WriteLine("Area, Trace and Determinant:");
    console_.WriteLine(row(contour.AreaMoments) + "   : specimen");
    console_.WriteLine(row(model.AreaMoments) + "   : model");
  }
  return true;
}

// Real punch holes (0.055 x 0.125 inch) are about 11 % smaller in area than
// the hole model and a scanner moves their edges by a fraction of a pixel,
// so the band along the hole model's outline is a physical width: 0.2 mm,
// and never narrower than half a pixel.
static constexpr double kHoleBandMillimetres = 0.2;
static constexpr double kMinimumHoleBandPixels = 0.5;

// The floor takes over below 2.5 pixels per millimetre: at 8 the band is 1.6 pixels, at 2 it would
// be 0.4 and becomes 0.5.
double ReadingPipeline::HoleMargin() const {
  if (!options_.physicalHoleBand) return kMinimumHoleBandPixels;
  return std::max(kMinimumHoleBandPixels, kHoleBandMillimetres * scan.ScanResolution);
}

bool ReadingPipeline::IdentifyCards() {
  // Pieces are numbered from 1, so each array has n + 1 entries and slot 0 is unused.
  const int32_t n = std::max<int32_t>(0, store.PieceCount());
  std::vector<double> PieceKeys(static_cast<size_t>(n) + 1, 0.0);
  SortedPieces.assign(static_cast<size_t>(n) + 1, 0);
  OwnerOrder.assign(static_cast<size_t>(n) + 1, 0);
  PieceOwner.clear();
  CardMoments.clear();
  CardCandidateCount = 0;

  Contour work;
  for (int32_t i = 1; i <= n; ++i) {
    work.AssignPolygon(store.PiecePolygon(i));
    work.ComputeArea();
    const double a = work.AreaMoments.Area;
    if (std::abs(a) >= 1.0) {
      // Negated so that an ascending sort puts positive areas first, largest leading, then the
      // discarded zeros, then negative areas. Areas 500, -20, 0.3 and 900 give keys -500, 20, 0
      // and -900, hence the order 4, 1, 3, 2 with two card candidates.
      PieceKeys[i] = -a;
      if (PieceKeys[i] < 0) ++CardCandidateCount;
    } else {
      store.DiscardPiece(i);
      PieceKeys[i] = 0.0;
    }
  }
  if (CardCandidateCount == 0) return false;

  SortedPieces = SortIndex(PieceKeys);

  CardModel = Ponskaart();
  CardModel.Resolution = scan.ScanResolution;
  CardModel.InitCardModel(CardModel.Resolution);  // a band of one millimetre
  CardModel.BuildModel();

  CardMoments.assign(static_cast<size_t>(CardCandidateCount) + 1, ShapeMoments{});
  bool noCard = true;
  for (int32_t k = 1; k <= CardCandidateCount; ++k) {
    const int32_t p = SortedPieces[k];
    work.AssignPolygon(store.PiecePolygon(p));
    if (MatchesModel(work, CardModel, true)) {
      CardModel.FitModel(work, true, console_);
      // Indexed by rank k in SortedPieces, not by piece number; a rejected candidate keeps its
      // default entry.
      CardMoments[k] = work.AreaMoments;
      store.CompressPiece(p);
      noCard = false;
    }
  }
  if (noCard) {
    console_.WriteLine("fouteboel");
    return false;
  }

  Ponskaart HoleModel;
  HoleModel.Resolution = scan.ScanResolution;
  HoleModel.InitHoleModel(HoleMargin());
  HoleModel.BuildModel();
  for (int32_t k = CardCandidateCount + 1; k <= n; ++k) {
    const int32_t p = SortedPieces[k];
    if (store.IsDiscarded(p)) continue;
    work.AssignPolygon(store.PiecePolygon(p));
    // The result is ignored because the discard on a mismatch is the effect wanted here.
    MatchesModel(work, HoleModel, false);
  }

  log_.LogTime("");
  PieceOwner.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= CardCandidateCount; ++k) {
    Yield();
    const int32_t c = SortedPieces[k];
    // Set before the discard check, so a rejected candidate also owns itself.
    PieceOwner[c] = c;
    if (store.IsDiscarded(c)) continue;
    work.AssignPolygon(store.PiecePolygon(c));
    for (int32_t m = CardCandidateCount + 1; m <= n; ++m) {
      const int32_t h = SortedPieces[m];
      // The first card to claim a hole keeps it, and cards come in order of falling area. Only the
      // hole's start point is tested; a hole inside no card keeps owner 0.
      if (store.IsDiscarded(h) || PieceOwner[h] != 0) continue;
      if (work.PointInContour(store.PieceStartPoint(h))) PieceOwner[h] = c;
    }
  }
  log_.LogTime("Punched inside / outside");

  // Sorting by owner number brings each card and its holes together, with the unowned pieces ahead
  // of them under key 0.
  for (int32_t j = 1; j <= n; ++j) PieceKeys[j] = PieceOwner[j];
  OwnerOrder = SortIndex(PieceKeys);
  return true;
}

}  // namespace tessaro
