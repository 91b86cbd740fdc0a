// Ponskaart: the geometric model of an 80-column card (187 x 83 mm, the
// corner at (187, -83) cut by the edge from (181, -83) to (187, -72)) or of
// one punch hole (1.425 x 3.5 mm; shape/card_geometry.h), in millimetres times Resolution (pixels
// per millimetre), with tolerances made from a band of Margin pixels along
// the outline. The card runs clockwise (positive Area), the hole
// counter-clockwise (negative Area).
#pragma once

#include "base/trace.h"
#include "shape/contour.h"

namespace tessaro {

// How the card model lies on one specimen. The model's axis has two
// directions; the fit takes the one that lays the model's cut corner best
// onto the specimen. Centroid goes onto centroid and this model axis onto
// the specimen's axis.
struct ModelPose {
  RealPoint axis;         // the model axis used, unit length
  bool reversed = false;  // axis is the model's own axis negated
  double score = 0.0;     // the CornerScore with that axis
};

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
  // The pose with the model's own axis, not reversed (score 0).
  ModelPose OwnPose() const;
  // Length of specimen outline near where the pose puts the model's cut
  // corner (default: the model's own axis).
  double CornerScore(const Contour& specimen) const;
  double CornerScore(const Contour& specimen, const ModelPose& pose) const;
  // The better pose of the two axis directions, start's axis or its
  // reverse (start's on a tie; default: the model's own axis); the model
  // itself is left as it is. With report: AxesChosen (whether the reverse
  // of start's axis won, and the best score).
  ModelPose FitModel(const Contour& specimen, bool report, Trace trace) const;
  ModelPose FitModel(const Contour& specimen, const ModelPose& start, bool report,
                     Trace trace) const;
  // The model's polygon carried onto the specimen.
  Jordan ModelOutline(const Contour& specimen) const;
  // The same onto a specimen with the given area moments, in the given pose.
  Jordan ModelOutline(const ShapeMoments& specimen, const ModelPose& pose) const;

  // Carries a model-frame point (or, with displacement, a vector) onto the
  // specimen with the given area moments, in the given pose.
  RealPoint MapPoint(RealPoint p, const ShapeMoments& specimen, const ModelPose& pose) const;
  RealPoint MapDisplacement(RealPoint d, const ShapeMoments& specimen, const ModelPose& pose) const;

  // --- Grid start ---
  // The punch grid of the model carried onto the card in the given pose.
  void GridStart(const ShapeMoments& card, const ModelPose& pose, RealPoint& GridOrigin,
                 RealPoint& ColumnStep, RealPoint& RowStep) const;
};

void NegatePoint(RealPoint& p);

}  // namespace tessaro
