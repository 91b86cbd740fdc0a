// Schuine: how well a grid point fits one hole, exp(-q/2) for the squared
// Mahalanobis distance q of the point from the hole's centroid under the
// hole's second-moment matrix; 0 beyond q = (2*pi)^2. Positions in pixels.
//
// A degenerate hole (h = xx*yy - xy^2 not a finite number above 0, or a
// spread that overflows when divided by h) cannot be scored: SetShape keeps
// its centre, sets the three spreads to 0, emits DegenerateHole and
// Likelihood then gives 0 for every point (no Alarm). So no NaN or
// infinity leaves this class.
#pragma once

#include <cmath>
#include <numbers>

#include "base/trace.h"
#include "base/types.h"

namespace tessaro {

class Schuine {
 public:
  explicit Schuine(Trace trace = {}) : trace_(trace) {}

  double SpreadX = 0.0;   // xx / h
  double SpreadY = 0.0;   // yy / h
  double SpreadXY = 0.0;  // xy / h
  RealPoint Centre;

  // h = xx*yy - xy^2. Replaces everything of the previous hole.
  void SetShape(double xx, double yy, double xy, RealPoint centre);
  // The stored spreads (all 0 for a degenerate hole).
  void GetCoefficients(double& spreadX, double& spreadY, double& spreadXY) const;
  // Emits Alarm when q is negative or not a number. A negative q (a
  // moment matrix that is not positive definite) scores exp(-q/2) > 1; if
  // that overflows, NumericError is thrown instead of returning infinity.
  double Likelihood(RealPoint P) const;

  // Squared Mahalanobis distance of P (what Likelihood compares with the
  // cut); 0 for a degenerate hole, whose Likelihood is nevertheless 0.
  double Mahalanobis(RealPoint P) const;

  // Points beyond 2*pi standard deviations (Mahalanobis above this) score 0.
  static constexpr double kCutOff = 4.0 * std::numbers::pi * std::numbers::pi;

  // True after SetShape was given a degenerate hole.
  bool Degenerate() const { return degenerate_; }

 private:
  void Alarm() const;
  [[noreturn]] static void Overflow();

  Trace trace_;
  bool degenerate_ = false;
};

// Likelihood and Mahalanobis are inline: the grid fit asks for a hundred
// thousand cells per card, most of them beyond the cut, where the call
// itself was the larger part of the work.
inline double Schuine::Mahalanobis(RealPoint P) const {
  const double dx = P.x - Centre.x;
  const double dy = P.y - Centre.y;
  return dx * dx * SpreadY - 2.0 * SpreadXY * dx * dy + dy * dy * SpreadX;
}

inline double Schuine::Likelihood(RealPoint P) const {
  if (degenerate_) return 0.0;
  const double q = Mahalanobis(P);
  if (!(q >= 0.0)) Alarm();
  // q == kCutOff itself is kept; NaN fails "q <= kCutOff" and scores 0.
  if (!(q <= kCutOff)) return 0.0;
  const double score = std::exp(-q / 2.0);
  if (!std::isfinite(score)) Overflow();
  return score;
}

}  // namespace tessaro
