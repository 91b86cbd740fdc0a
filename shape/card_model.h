// Ponskaart: the geometric model of an 80-column card (187 x 83 mm, the
// corner at (187, -83) cut by the edge from (181, -83) to (187, -72)) or of
// one punch hole (1.425 x 3.5 mm), in millimetres times Resolution (pixels
// per millimetre), with tolerances made from a band of Margin pixels along
// the outline. The card runs clockwise (positive Area), the hole
// counter-clockwise (negative Area).
#pragma once

#include "base/console.h"
#include "shape/contour.h"

namespace tessaro {

// The message of the error raised when a model is to be built at resolution 0.
extern const char* const kZeroResolutionMessage;
// The message for a negative or non-finite resolution.
extern const char* const kBadResolutionMessage;

class Ponskaart : public Contour {
 public:
  bool IsCard = false;
  double Margin = 0.0;
  double AreaTolerance = 0.0;
  double TraceTolerance = 0.0;
  double DeterminantTolerance = 0.0;
  double Resolution = 0.0;

  void InitCardModel(double margin);
  void InitHoleModel(double margin);
  // Builds polygon, moments and tolerances; throws NumericError with
  // kZeroResolutionMessage when Resolution is 0, with kBadResolutionMessage
  // when it is negative or not finite.
  void BuildModel();

  // --- Model fit (card model only) ---
  // Length of specimen outline near where the model puts its cut corner.
  double CornerScore(const Contour& specimen) const;
  // Better CornerScore of the two axis directions; leaves AreaMoments.Axis in
  // the better one. With report: "Axes Reversed"/"Axes Allright" and
  // "Best Fit = " + score (10 wide, 5 decimals) on the console.
  double FitModel(const Contour& specimen, bool report, ConsoleSink& console);
  // The model's polygon carried onto the specimen.
  Jordan ModelOutline(const Contour& specimen) const;

  // Carries a model-frame point (or, with displacement, a vector) onto the
  // specimen with the given area moments.
  RealPoint MapPoint(RealPoint p, const ShapeMoments& specimen) const;
  RealPoint MapDisplacement(RealPoint d, const ShapeMoments& specimen) const;

  // --- Grid start ---
  void GridStart(const ShapeMoments& card, RealPoint& GridOrigin, RealPoint& ColumnStep,
                 RealPoint& RowStep) const;
};

void NegatePoint(RealPoint& p);

}  // namespace tessaro
