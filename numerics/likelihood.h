// Schuine: how well a grid point fits one hole, exp(-q/2) for the squared
// Mahalanobis distance q of the point from the hole's centroid under the
// hole's second-moment matrix; 0 beyond q = (2*pi)^2. Positions in pixels.
#pragma once

#include "numerics/console.h"
#include "numerics/types.h"

namespace tessaro {

class Schuine {
 public:
  explicit Schuine(ConsoleSink& console) : console_(&console) {}

  double SpreadX = 0.0;   // xx / h
  double SpreadY = 0.0;   // yy / h
  double SpreadXY = 0.0;  // xy / h
  RealPoint Centre;

  // h = xx*yy - xy^2. See likelihood.cpp for what a degenerate hole
  // (h <= 0 or not finite) gives.
  void SetShape(double xx, double yy, double xy, RealPoint centre);
  void GetCoefficients(double& spreadX, double& spreadY, double& spreadXY) const;
  double Likelihood(RealPoint P) const;

  // Squared Mahalanobis distance of P (what Likelihood compares with the cut).
  double Mahalanobis(RealPoint P) const;

 private:
  ConsoleSink* console_;
};

}  // namespace tessaro
