// Card and hole identification: which traced pieces are cards, which are
// holes, and which card owns each hole.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <numbers>

#include "base/errors.h"
#include "base/format.h"
#include "base/sort.h"
#include "reading/pipeline.h"
#include "shape/lattice_moments.h"
#include "shape/point_inside.h"

namespace tessaro {

bool WithinTolerance(double tolerance, double modelValue, double specimenValue) {
  return std::abs(specimenValue - modelValue) < tolerance;
}

bool ReadingPipeline::DiffersFromModel(const Contour& contour, const Ponskaart& model) const {
  return DiffersFromModel(contour.AreaMoments, model);
}

bool ReadingPipeline::DiffersFromModel(const ShapeMoments& s, const Ponskaart& model) const {
  const ShapeMoments& m = model.AreaMoments;
  if (!WithinTolerance(model.AreaTolerance, m.Area, s.Area)) return true;
  if (!WithinTolerance(model.TraceTolerance, m.Trace, s.Trace)) return true;
  if (!WithinTolerance(model.DeterminantTolerance, m.Determinant, s.Determinant)) return true;
  return false;
}

bool ReadingPipeline::MatchesModel(int32_t piece, Contour& contour, const Ponskaart& model,
                                   bool report) {
  contour.ComputeAreaMoments();  // the model comparison and the fit read only the area block
  return MatchesModel(piece, contour.AreaMoments, model, report);
}

bool ReadingPipeline::MatchesModel(int32_t piece, const ShapeMoments& moments,
                                   const Ponskaart& model, bool report) {
  if (DiffersFromModel(moments, model)) {
    store.DiscardPiece(piece);
    return false;
  }
  if (report) {
    trace_.Emit(TraceKind::CardMoments, {},
                {moments.Area, moments.Trace, moments.Determinant, model.AreaMoments.Area,
                 model.AreaMoments.Trace, model.AreaMoments.Determinant});
  }
  return true;
}

// Real punch holes (0.055 x 0.125 inch) are about 11 % smaller in area than
// the hole model and a scanner moves their edges by a fraction of a pixel,
// so the band along the hole model's outline is a physical width: 0.2 mm,
// and never narrower than half a pixel.
static constexpr double kHoleBandMillimetres = 0.2;
static constexpr double kMinimumHoleBandPixels = 0.5;

double ReadingPipeline::HoleMargin() const {
  if (!options_.physicalHoleBand) return kMinimumHoleBandPixels;
  return std::max(kMinimumHoleBandPixels, kHoleBandMillimetres * scan.ScanResolution);
}

namespace {

// A quick and exact "not inside" for the winding test of a card outline:
// seen from a point t outside the outline's bounding box, all vertices lie
// in one half-plane, so the swept angles of all edges add up to 0 and the
// test can only reach its threshold of pi through the edges it passes over
// (those whose line runs within 1.0 of t). Such an edge, lying at least M
// from t, sweeps less than atan(1 / sqrt(M^2 - 1)); with n edges the sum
// stays below pi once n * atan(1 / sqrt(M^2 - 1)) <= pi. Points at least
// that far outside the box are outside without summing anything.
class OutsideBox {
 public:
  explicit OutsideBox(const Jordan& polygon) {
    if (polygon.size() < 3) return;
    lo_ = hi_ = polygon[0];
    for (const RealPoint& p : polygon) {
      lo_.x = std::min(lo_.x, p.x);
      lo_.y = std::min(lo_.y, p.y);
      hi_.x = std::max(hi_.x, p.x);
      hi_.y = std::max(hi_.y, p.y);
    }
    const double n = static_cast<double>(polygon.size());
    const double t = std::tan(std::numbers::pi / n);
    margin_ = std::sqrt(1.0 + 1.0 / (t * t)) + 1.0;  // one more pixel for rounding
    valid_ = std::isfinite(margin_);
  }
  bool Far(RealPoint t) const {
    return valid_ && (t.x < lo_.x - margin_ || t.x > hi_.x + margin_ || t.y < lo_.y - margin_ ||
                      t.y > hi_.y + margin_);
  }

 private:
  RealPoint lo_, hi_;
  double margin_ = 0.0;
  bool valid_ = false;
};

}  // namespace

// From the sums of the piece's nodes, which hold the doubled coordinates the
// lattice sums take: the same numbers as Contour::ComputeAreaMoments of
// PiecePolygon(p), whose sums are exact.
void ReadingPipeline::PieceAreaMoments(int32_t p, const LatticeSums& sums,
                                       ShapeMoments& block) const {
  if (!sums.Fill(block)) {
    Contour c;
    store.PiecePolygon(p, c.Polygon);
    c.ComputeAreaMoments();
    block = c.AreaMoments;
  }
}

Identification ReadingPipeline::IdentifyCards() {
  const int32_t n = std::max<int32_t>(0, store.PieceCount());
  std::vector<double> PieceKeys(static_cast<size_t>(n) + 1, 0.0);
  SortedPieces.assign(static_cast<size_t>(n) + 1, 0);
  OwnerOrder.assign(static_cast<size_t>(n) + 1, 0);
  PieceOwner.clear();
  CardMoments.clear();
  CardOutlineMoments.clear();
  CardPoses.clear();
  Unscreened.clear();
  CardCandidateCount = 0;
  Identification result;

  // One walk round every outline gives its area and, from a pixel of area
  // up, its area moments (every piece's moments are read below, so none is
  // computed in vain). A piece whose moments cannot be computed raises its
  // error where the screening comes to it, as when they were computed there.
  PieceMoments.assign(static_cast<size_t>(n) + 1, ShapeMoments{});
  std::vector<std::exception_ptr> momentErrors(static_cast<size_t>(n) + 1);
  auto moments = [&](int32_t p) -> const ShapeMoments& {
    if (momentErrors[static_cast<size_t>(p)]) std::rethrow_exception(momentErrors[p]);
    return PieceMoments[static_cast<size_t>(p)];
  };
  Contour work;
  auto screen = [&](int32_t i, const LatticeSums& sums) {
    // The area comes first and always; the moments of a piece under a pixel
    // are never read.
    ShapeMoments m;
    std::exception_ptr error;
    try {
      PieceAreaMoments(i, sums, m);
    } catch (const TessaroError&) {
      error = std::current_exception();
    }
    const double a = m.Area;
    if (std::abs(a) >= 1.0) {
      PieceKeys[i] = -a;
      if (PieceKeys[i] < 0) ++CardCandidateCount;
      PieceMoments[static_cast<size_t>(i)] = m;
      momentErrors[static_cast<size_t>(i)] = error;
    } else {
      store.DiscardPiece(i);
      PieceKeys[i] = 0.0;
    }
  };
  // Two pieces' outlines are walked at once (lattice_moments.h).
  const ContourNode* nodes = store.Nodes.data();
  for (int32_t i = 1; i <= n; i += 2) {
    LatticeSums first, second;
    if (i < n) {
      LatticeSums::AddCycles(nodes, store.Pieces[static_cast<size_t>(i)],
                             store.Pieces[static_cast<size_t>(i) + 1], first, second);
    } else {
      first.AddCycle(nodes, store.Pieces[static_cast<size_t>(i)]);
    }
    screen(i, first);
    if (i < n) screen(i + 1, second);
  }
  if (CardCandidateCount == 0) return result;

  SortedPieces = SortIndex(PieceKeys);

  CardModel = Ponskaart();
  CardModel.Resolution = scan.ScanResolution;
  CardModel.InitCardModel(CardModel.Resolution);  // a band of one millimetre
  CardModel.BuildModel();

  const size_t slots = static_cast<size_t>(CardCandidateCount) + 1;
  CardMoments.assign(slots, ShapeMoments{});
  CardOutlineMoments.assign(slots, ShapeMoments{});
  CardPoses.assign(slots, ModelPose{});
  // Each card's "Axes" line compares with the axis chosen for the card
  // before it (the model's own one for the first).
  ModelPose reported = CardModel.OwnPose();
  std::vector<int32_t> outlineOrder;
  for (int32_t k = 1; k <= CardCandidateCount; ++k) {
    const int32_t p = SortedPieces[k];
    if (MatchesModel(p, moments(p), CardModel, true)) {
      store.PieceOutline(p, work.Polygon, outlineOrder);
      work.AreaMoments = PieceMoments[static_cast<size_t>(p)];
      reported = CardModel.FitModel(work, reported, true, trace_);
      CardMoments[k] = work.AreaMoments;
      store.CompressPiece(p, work.Polygon, outlineOrder);
      // The kept outline is the compressed one: its moments and pose serve
      // the side check, the grid start and the drawing.
      store.PiecePolygon(p, work.Polygon);
      work.ComputeAreaMoments();
      CardOutlineMoments[k] = work.AreaMoments;
      CardPoses[k] = CardModel.FitModel(work, false, trace_);
      ++result.cards;
    }
  }
  if (result.cards == 0) {
    trace_.Emit(TraceKind::NoCardShape);
    result.outcome = Identification::Outcome::NoCardShape;
    return result;
  }

  Ponskaart HoleModel;
  HoleModel.Resolution = scan.ScanResolution;
  HoleModel.InitHoleModel(HoleMargin());
  HoleModel.BuildModel();
  for (int32_t k = CardCandidateCount + 1; k <= n; ++k) {
    const int32_t p = SortedPieces[k];
    if (store.IsDiscarded(p)) continue;
    const ShapeMoments& m = moments(p);
    if (MatchesModel(p, m, HoleModel, false)) continue;
    const double fraction = std::abs(m.Area / HoleModel.AreaMoments.Area);
    if (WorthKeeping(fraction)) {
      Jordan outline = store.PiecePolygon(p);
      const RealPoint start = outline.front();
      Unscreened.push_back({start, fraction, std::move(outline)});
    }
  }

  trace_.Emit(TraceKind::StopwatchStart);
  PieceOwner.assign(static_cast<size_t>(n) + 1, 0);
  for (int32_t k = 1; k <= CardCandidateCount; ++k) {
    Yield();
    const int32_t c = SortedPieces[k];
    PieceOwner[c] = c;
    if (store.IsDiscarded(c)) continue;
    const Jordan outline = store.PiecePolygon(c);
    const OutsideBox outside(outline);
    const PointInside inside(outline);
    for (int32_t m = CardCandidateCount + 1; m <= n; ++m) {
      const int32_t h = SortedPieces[m];
      if (store.IsDiscarded(h) || PieceOwner[h] != 0) continue;
      const RealPoint start = store.PieceStartPoint(h);
      if (outside.Far(start)) continue;
      if (inside.Contains(start)) PieceOwner[h] = c;  // as Contour::PointInContour
    }
  }
  trace_.Emit(TraceKind::PunchedInsideOutside);

  for (int32_t j = 1; j <= n; ++j) PieceKeys[j] = PieceOwner[j];
  OwnerOrder = SortIndex(PieceKeys);
  result.outcome = Identification::Outcome::CardsFound;
  return result;
}

}  // namespace tessaro
