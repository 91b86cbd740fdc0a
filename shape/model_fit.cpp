// Laying the card model onto a specimen card: the model-to-specimen mapping,
// the cut-corner score that settles the half-turn, and the fitted outline.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "base/sort.h"
#include "shape/card_geometry.h"
#include "shape/card_model.h"

namespace tessaro {

void NegatePoint(RealPoint& p) {
  p.x = -p.x;
  p.y = -p.y;
}

// Centroid onto centroid, model axis onto specimen axis. Both axes have
// length 1, so the mapping turns and shifts without scaling.
RealPoint Ponskaart::MapPoint(RealPoint p, const ShapeMoments& specimen,
                              const ModelPose& pose) const {
  const RealPoint a = ShiftPoint(p, AreaMoments.Centroid, -1);
  const RealPoint b = TurnPoint(a, pose.axis, -1);
  const RealPoint c = TurnPoint(b, specimen.Axis, +1);
  return ShiftPoint(c, specimen.Centroid, +1);
}

RealPoint Ponskaart::MapDisplacement(RealPoint d, const ShapeMoments& specimen,
                                     const ModelPose& pose) const {
  return TurnPoint(TurnPoint(d, pose.axis, -1), specimen.Axis, +1);
}

ModelPose Ponskaart::OwnPose() const { return ModelPose{AreaMoments.Axis, false, 0.0}; }

double Ponskaart::CornerScore(const Contour& specimen) const {
  return CornerScore(specimen, OwnPose());
}

namespace {

// The model's cut corner at resolution R: the midpoint of its cut edge and
// the reach of the score's Gaussian.
struct CutCorner {
  RealPoint middle;
  double sigma2 = 0.0;  // sigma is a sixth of the cut edge's length
  double reach2 = 0.0;  // edges whose midpoint lies farther add nothing
};

CutCorner CutCornerAt(double R) {
  // The ends of the model's cut edge and its midpoint.
  const RealPoint E1{card::kCutEnd.x * R, card::kCutEnd.y * R};
  const RealPoint E2{card::kCutStart.x * R, card::kCutStart.y * R};
  CutCorner corner;
  corner.middle = {(card::kCutStart.x + card::kCutEnd.x) / 2.0 * R,
                   (card::kCutStart.y + card::kCutEnd.y) / 2.0 * R};
  const double dx = E1.x - E2.x;
  const double dy = E1.y - E2.y;
  corner.sigma2 = (dx * dx + dy * dy) / 36.0;
  if (!(corner.sigma2 > 0.0) || !std::isfinite(corner.sigma2)) {
    throw NumericError(kZeroResolutionMessage);
  }
  corner.reach2 = (2.0 * std::numbers::pi) * (2.0 * std::numbers::pi) * corner.sigma2;
  return corner;
}

// Specimen outline near each carried midpoint centres[j], each edge weighted
// by a Gaussian of its midpoint's distance; the closing edge comes first.
// One walk serves all K scores: each adds the very terms in the very order
// that a walk for it alone would. Edges are taken in blocks of kBlockEdges:
// an edge's midpoint lies within the box of its ends, so a block whose box
// lies beyond the reach of every centre (with a margin far above rounding)
// adds nothing and is passed over; on a traced card outline that is all
// but the few blocks near the corners.
constexpr size_t kBlockEdges = 32;
constexpr double kReachMargin = 1e-9;

template <size_t K>
std::array<double, K> CornerSums(const Jordan& poly, const std::array<RealPoint, K>& centres,
                                 const CutCorner& corner) {
  std::array<double, K> score{};
  const size_t n = poly.size();
  for (size_t first = 0; first < n; first += kBlockEdges) {
    const size_t end = std::min(n, first + kBlockEdges);
    // The box of the block's edges' ends: points first - 1 .. end - 1.
    RealPoint lo = poly[first == 0 ? n - 1 : first - 1], hi = lo;
    for (size_t k = first; k < end; ++k) {
      lo = {std::min(lo.x, poly[k].x), std::min(lo.y, poly[k].y)};
      hi = {std::max(hi.x, poly[k].x), std::max(hi.y, poly[k].y)};
    }
    bool near = false;
    for (size_t j = 0; j < K; ++j) {
      const double dx = std::max({lo.x - centres[j].x, centres[j].x - hi.x, 0.0});
      const double dy = std::max({lo.y - centres[j].y, centres[j].y - hi.y, 0.0});
      near = near || !(dx * dx + dy * dy > corner.reach2 * (1.0 + kReachMargin));
    }
    if (!near) continue;
    for (size_t k = first; k < end; ++k) {
      const RealPoint p0 = poly[k == 0 ? n - 1 : k - 1];
      const RealPoint p1 = poly[k];
      const RealPoint m{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
      for (size_t j = 0; j < K; ++j) {
        const RealPoint Mp = centres[j];
        const double d2 = (Mp.x - m.x) * (Mp.x - m.x) + (Mp.y - m.y) * (Mp.y - m.y);
        if (d2 <= corner.reach2) {
          score[j] += std::exp(-d2 / (2.0 * corner.sigma2)) *
                      std::sqrt((p0.x - p1.x) * (p0.x - p1.x) + (p0.y - p1.y) * (p0.y - p1.y));
        }
      }
    }
  }
  return score;
}

}  // namespace

double Ponskaart::CornerScore(const Contour& specimen, const ModelPose& pose) const {
  const CutCorner corner = CutCornerAt(Resolution);
  const RealPoint Mp = MapPoint(corner.middle, specimen.AreaMoments, pose);
  return CornerSums<1>(specimen.Polygon, {Mp}, corner)[0];
}

ModelPose Ponskaart::FitModel(const Contour& specimen, bool report, Trace trace) const {
  return FitModel(specimen, OwnPose(), report, trace);
}

ModelPose Ponskaart::FitModel(const Contour& specimen, const ModelPose& start, bool report,
                              Trace trace) const {
  ModelPose kept{start.axis, start.reversed, 0.0};
  ModelPose turned{start.axis, !start.reversed, 0.0};
  NegatePoint(turned.axis);
  // Both scores in one walk round the outline, each as CornerScore gives it.
  const CutCorner corner = CutCornerAt(Resolution);
  const std::array<double, 2> scores =
      CornerSums<2>(specimen.Polygon,
                    {MapPoint(corner.middle, specimen.AreaMoments, kept),
                     MapPoint(corner.middle, specimen.AreaMoments, turned)},
                    corner);
  kept.score = scores[0];
  turned.score = scores[1];
  const bool reverse = turned.score > kept.score;
  const ModelPose& best = reverse ? turned : kept;
  if (report) trace.Emit(TraceKind::AxesChosen, {reverse ? 1 : 0}, {best.score});
  return best;
}

Jordan Ponskaart::ModelOutline(const Contour& specimen) const {
  return ModelOutline(specimen.AreaMoments, OwnPose());
}

Jordan Ponskaart::ModelOutline(const ShapeMoments& specimen, const ModelPose& pose) const {
  Jordan outline(Polygon.size());
  for (size_t i = 0; i < Polygon.size(); ++i) outline[i] = MapPoint(Polygon[i], specimen, pose);
  return outline;
}

}  // namespace tessaro
