#include "shape/card_model.h"

#include <cmath>

#include "base/errors.h"
#include "shape/card_geometry.h"

namespace tessaro {

const char* const kZeroResolutionMessage =
    "Scan resolution is 0 pixels per metre: cannot measure cards";
const char* const kBadResolutionMessage =
    "Scan resolution is not a positive number: cannot measure cards";

namespace {

// Millimetres, x right, y down. The card runs clockwise on the screen with its
// cut corner at the upper right; the hole runs counter-clockwise.
constexpr RealPoint kCardPoints[] = {{0.0, -card::kCardHeightMm},
                                     card::kCutStart,
                                     card::kCutEnd,
                                     {card::kCardWidthMm, 0.0},
                                     {0.0, 0.0}};
constexpr RealPoint kHolePoints[] = {{0.0, 0.0},
                                     {card::kModelHoleWidthMm, 0.0},
                                     {card::kModelHoleWidthMm, -card::kModelHoleHeightMm},
                                     {0.0, -card::kModelHoleHeightMm}};

}  // namespace

void Ponskaart::InitCardModel(double margin) {
  IsCard = true;
  Margin = margin;
}

void Ponskaart::InitHoleModel(double margin) {
  IsCard = false;
  Margin = margin;
}

void Ponskaart::BuildModel() {
  // A model of zero size has no moments; a negative or non-finite scale is no
  // resolution a scan can have. Both end the command rather than let
  // divisions by zero through.
  if (Resolution == 0.0) throw NumericError(kZeroResolutionMessage);
  if (!(Resolution > 0.0) || !std::isfinite(Resolution)) throw NumericError(kBadResolutionMessage);

  Jordan points;
  if (IsCard) {
    points.assign(std::begin(kCardPoints), std::end(kCardPoints));
  } else {
    points.assign(std::begin(kHolePoints), std::end(kHolePoints));
  }
  for (RealPoint& p : points) {
    p.x *= Resolution;
    p.y *= Resolution;
  }
  AssignPolygon(std::move(points));
  ComputeMoments();

  // A band of Margin pixels along the outline gives the area tolerance; the
  // trace and determinant tolerances are the outline's own values scaled by
  // the same relative amount.
  AreaTolerance = OutlineMoments.Area * Margin;
  const double r = AreaTolerance / std::fabs(AreaMoments.Area);
  TraceTolerance = OutlineMoments.Trace * r;
  DeterminantTolerance = OutlineMoments.Determinant * r;
  if (!std::isfinite(AreaTolerance) || !std::isfinite(TraceTolerance) ||
      !std::isfinite(DeterminantTolerance)) {
    throw NumericError("Model tolerances are not finite numbers: the margin is not a usable width");
  }
}

}  // namespace tessaro
